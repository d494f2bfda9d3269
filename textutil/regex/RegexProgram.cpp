// Compiling and freeing programs, the program's blocks, and reading its match state.
#include "textutil/regex/RegexOptimizer.h"
#include "textutil/regex/RegexParser.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Builds a program step by step, hands it to the caller, who ends it with RegexFree, and gives
// access to its last match and captures. A pattern passes through parser, optional optimiser,
// strategy choice and frame allocation in that order; a plain text without width folding skips the
// tree. A step that fails frees the unfinished program and yields null. Nodes and class records
// share the program's blocks and are released only together.
constexpr size_t kBlockSize = 1024;
constexpr size_t kAlign = alignof(std::max_align_t);

// Works because kAlign is a power of two: with 16, 17 becomes 32 and 16 stays 16.
size_t AlignUp(size_t n) {
    return (n + kAlign - 1) & ~(kAlign - 1);
}

int OptionWord(int options) {
    return ((options & REGEX_IGNORE_CASE) ? ROPT_CASE : 0) |
           ((options & REGEX_IGNORE_WIDTH) ? ROPT_WIDTH : 0);
}

bool AllocFrames(RegexProgram* program) {
    // Needs the final groupCount, so it runs after parsing. With 2 groups a frame ends after
    // groups[1], and later entries of the declared array must not be touched. Rounding the stride
    // up keeps each frame in the stack aligned.
    size_t stride = offsetof(RegexFrame, groups) + program->groupCount * sizeof(RegexFrameGroup);
    stride = (stride + alignof(RegexFrame) - 1) & ~(alignof(RegexFrame) - 1);
    program->frameStride = (int)stride;
    program->frames = (RegexFrame*)std::malloc(REGEX_FIRST_FRAMES * stride);
    program->frameCapacity = program->frames ? REGEX_FIRST_FRAMES : 0;
    return program->frames != nullptr;
}

RegexProgram* Finish(RegexProgram* program) {
    // A pure literal has no tree to match, so its frames stay null.
    if (!program->pureLiteral && !AllocFrames(program)) {
        RegexFree(program);
        return nullptr;
    }
    return program;
}

RegexProgram* CompileTree(const WCHAR* text, int options, bool plain) {
    RegexProgram* program = RegexNewProgram(options);
    if (!program)
        return nullptr;
    // RegexAlloc reports lack of memory by null, but the standard containers used while compiling
    // throw; program is declared outside the try so that the handler can free it.
    try {
        RegexParser parser(program, text, plain);
        if (!parser.Parse()) {
            RegexFree(program);
            return nullptr;
        }
        program->optimized = !(options & REGEX_NO_OPTIMIZE);
        if (program->optimized && !RegexOptimize(program, parser.Nodes())) {
            RegexFree(program);
            return nullptr;
        }
        if (!RegexChooseStrategy(program)) {
            RegexFree(program);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        RegexFree(program);
        return nullptr;
    }
    return Finish(program);
}

} // namespace

void* RegexAlloc(RegexProgram* program, size_t bytes) {
    bytes = AlignUp(bytes ? bytes : 1);
    RegexBlock* b = program->blocks;
    size_t header = AlignUp(sizeof(RegexBlock));
    // Only the newest block is tried. With 960 of 1024 bytes used, a request for 112 opens a new
    // block and the last 64 bytes stay unused; a request above kBlockSize gets a block of its own
    // size.
    if (!b || b->used + bytes > b->size) {
        size_t size = bytes > kBlockSize ? bytes : kBlockSize;
        RegexBlock* nb = (RegexBlock*)std::malloc(header + size);
        if (!nb)
            return nullptr;
        nb->next = b;
        nb->size = size;
        nb->used = 0;
        program->blocks = nb;
        b = nb;
    }
    void* p = (char*)b + header + b->used;
    b->used += bytes;
    // RegexNewNode sets nothing but kind and relies on these zeros for the other fields.
    std::memset(p, 0, bytes);
    return p;
}

RegexNode* RegexNewNode(RegexProgram* program, int kind) {
    RegexNode* n = (RegexNode*)RegexAlloc(program, sizeof(RegexNode));
    if (n)
        n->kind = kind;
    return n;
}

RegexProgram* RegexNewProgram(int options) {
    // Zeroed memory leaves the pointers null, so RegexFree can take the program at any stage of
    // its building.
    RegexProgram* p = (RegexProgram*)std::calloc(1, sizeof(RegexProgram));
    if (!p)
        return nullptr;
    p->options = OptionWord(options);
    p->lastClosed = -1;
    p->lastStart = p->lastEnd = TextPos{-1, -1};
    for (RegexCapture& c : p->captures)
        c = RegexCapture{-1, -1, -1, -1, -1};
    return p;
}

RegexProgram* RegexCompile(const WCHAR* pattern, int options) {
    if (!pattern)
        return nullptr;
    return CompileTree(pattern, options, false);
}

RegexProgram* RegexCompileSimple(const WCHAR* pattern, int ignoreCase) {
    return RegexCompile(pattern, ignoreCase ? REGEX_IGNORE_CASE : 0);
}

RegexProgram* RegexCompilePlain(const WCHAR* text, int options) {
    if (!text)
        return nullptr;
    // With width folding the text runs as a literal tree: it is read as if quoted, without
    // the quote's own terminator, so a "\E" inside the text stays literal.
    if (options & REGEX_IGNORE_WIDTH)
        return CompileTree(text, options, true);
    RegexProgram* program = RegexNewProgram(options);
    if (!program)
        return nullptr;
    if (!RegexSetLiteral(program, text, (int)std::char_traits<char16_t>::length(text),
                         (options & REGEX_IGNORE_CASE) != 0)) {
        RegexFree(program);
        return nullptr;
    }
    // Must be set before Finish, which would otherwise allocate frames.
    program->pureLiteral = true;
    return Finish(program);
}

void RegexFree(RegexProgram* program) {
    if (!program)
        return;
    std::free(program->skipTable);
    std::free(program->startMap);
    std::free(program->literal);
    std::free(program->frames);
    for (RegexBlock* b = program->blocks; b;) {
        // Read before the block that holds it is freed.
        RegexBlock* next = b->next;
        std::free(b);
        b = next;
    }
    std::free(program);
}

void ReleaseRegex(RegexProgram** holder) {
    if (!holder)
        return;
    RegexFree(*holder);
    *holder = nullptr;
}

void RegexGetLastMatch(const RegexProgram* program, TextPos* start, TextPos* end) {
    TextPos none{-1, -1};
    if (start)
        *start = program ? program->lastStart : none;
    if (end)
        *end = program ? program->lastEnd : none;
}

void RegexSetLastMatch(RegexProgram* program, const TextPos* start, const TextPos* end) {
    if (!program || !start || !end)
        return;
    program->lastStart = *start;
    program->lastEnd = *end;
}

int RegexGetGroupCount(const RegexProgram* program) {
    return program ? program->groupCount : 0;
}

const RegexCapture* RegexGetCapture(const RegexProgram* program, int group) {
    // Groups count from 1, the array from 0. The bound is the array's size, not groupCount, so a
    // group the pattern lacks still yields an entry, set to -1 by RegexNewProgram. The pointer is
    // valid until the program is freed.
    if (!program || group < 1 || group > REGEX_MAX_GROUPS)
        return nullptr;
    return &program->captures[group - 1];
}
