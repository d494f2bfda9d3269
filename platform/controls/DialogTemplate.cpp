// The registry of the program's dialog templates, looked up by resource id.
#include "platform/controls/DialogTemplate.h"

#include <algorithm>

namespace {

// Keeps pointers to the program's template sets in registration order and searches them from the
// newest back; the sets are borrowed, not copied, so they must stay alive at the same address.
std::vector<const std::vector<DialogTemplate>*>& Registered() {
    static std::vector<const std::vector<DialogTemplate>*> sources;
    return sources;
}

} // namespace

void RegisterDialogTemplates(const std::vector<DialogTemplate>& templates) {
    auto& sources = Registered();
    // A set is recognised by its address, not its contents.
    if (std::find(sources.begin(), sources.end(), &templates) == sources.end())
        sources.push_back(&templates);
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    const auto& sources = Registered();
    for (auto s = sources.rbegin(); s != sources.rend(); ++s)
        for (const DialogTemplate& t : **s)
            if (t.id == id)
                return &t;
    return nullptr;
}
