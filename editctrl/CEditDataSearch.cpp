// CEditData: the text source over the lines, search forward and backward, and replacement.
#include "editctrl/CEditData.h"

void CEditData::InitRegexSource() {
    m_regexSource = RegexTextSource{};
    m_regexSource.user = this;
}
