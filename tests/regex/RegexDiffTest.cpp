// The engine against a small backtracking matcher that lives only here, on generated patterns
// and texts of the subset both understand: a, b, ., [ab], [^a], groups, (?:), |, ^, $, the
// greedy and lazy *, + and ?, and recursion calls (?R) and (?N).
#include "RegexTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// A tagged pattern node whose used fields depend on kind: CHAR reads c, GROUP and CALL read group,
// REPEAT reads min, max and lazy. GROUP and REPEAT have exactly one child; an empty SEQ matches
// the empty string.
struct Node {
    enum Kind { CHAR, ANY, CLASS_AB, CLASS_NOT_A, GROUP, SEQ, ALT, REPEAT, BOL, EOL, CALL } kind;
    char16_t c = 0;
    // The two numberings differ by one: a GROUP holds its zero-based slot in Caps, a CALL the
    // one-based number written in the pattern. The second capturing group stores 1 and is called
    // as 2.
    int group = -1;       // capture index, -1 for (?:); CALL: 0 the pattern, N group N
    int min = 0, max = 0; // REPEAT: max -1 = no limit
    bool lazy = false;
    std::vector<std::unique_ptr<Node>> kids;
};

// One start and exclusive end per capturing group, {-1, -1} while the group has not matched. A
// closing group changes a copy, so backtracking has nothing to undo.
typedef std::vector<std::pair<int, int>> Caps;
// Gets the position after the matched part and the captures so far. True accepts the match and
// ends the search; false makes the matcher try its next way.
typedef std::function<bool(int, const Caps&)> Cont;

// The reference matcher: continuation passing, alternatives in order, greedy loops try one more
// iteration first; a loop iteration that matched nothing ends the loop. A call runs the
// group's body (not its capture) with the caller's captures, and the caller goes on with its
// own captures; a call of a group whose unfinished call began at the same position fails.
class Reference {
public:
    Reference(const std::u16string& t, const Node* root, const std::vector<const Node*>& groups)
        : m_t(t), m_root(root), m_groups(groups) {}

    bool Match(const Node* n, int pos, const Caps& caps, const Cont& k) const {
        const int size = (int)m_t.size();
        switch (n->kind) {
        case Node::CHAR:
            return pos < size && m_t[pos] == n->c && k(pos + 1, caps);
        case Node::ANY:
            return pos < size && m_t[pos] != u'\n' && k(pos + 1, caps);
        case Node::CLASS_AB:
            return pos < size && (m_t[pos] == u'a' || m_t[pos] == u'b') && k(pos + 1, caps);
        case Node::CLASS_NOT_A:
            return pos < size && m_t[pos] != u'a' && m_t[pos] != u'\n' && k(pos + 1, caps);
        case Node::BOL:
            return (pos == 0 || m_t[pos - 1] == u'\n') && k(pos, caps);
        case Node::EOL:
            return (pos == size || m_t[pos] == u'\n') && k(pos, caps);
        case Node::GROUP:
            return Match(n->kids[0].get(), pos, caps, [&](int p, const Caps& c) {
                if (n->group < 0)
                    return k(p, c);
                // In a loop the later iteration overwrites the earlier one: (a|b)+ on "ab" ends
                // with {1, 2}.
                Caps c2 = c;
                c2[n->group] = {pos, p};
                return k(p, c2);
            });
        case Node::SEQ:
            return Seq(n, 0, pos, caps, k);
        case Node::ALT:
            for (const auto& kid : n->kids)
                if (Match(kid.get(), pos, caps, k))
                    return true;
            return false;
        case Node::REPEAT:
            return Repeat(n, pos, caps, k);
        case Node::CALL:
            return Call(n, pos, caps, k);
        }
        return false;
    }

private:
    bool Call(const Node* n, int pos, const Caps& caps, const Cont& k) const {
        // Without this test left recursion would not end. With (?R) at the start of the pattern,
        // the first call at 0 is entered, since the outer run is not listed here, and the same
        // call met again at 0 inside it fails.
        for (const auto& call : m_calls)
            if (call.first == n->group && call.second == pos)
                return false;
        const Node* body = n->group == 0 ? m_root : m_groups[n->group - 1]->kids[0].get();
        m_calls.push_back({n->group, pos});
        bool matched = Match(body, pos, caps, [&](int p, const Caps&) {
            // Nested calls have removed their own entries by now, so the last one belongs to this
            // call. It goes back after k because a false result sends the matcher back into the
            // body, where the call is unfinished again.
            auto call = m_calls.back(); // returned: not unfinished while the caller goes on
            m_calls.pop_back();
            bool ok = k(p, caps);
            m_calls.push_back(call);
            return ok;
        });
        m_calls.pop_back();
        return matched;
    }
    // Matches child i with the rest of the sequence as its continuation, so a failure in a later
    // child makes an earlier one try its next way.
    bool Seq(const Node* n, size_t i, int pos, const Caps& caps, const Cont& k) const {
        if (i == n->kids.size())
            return k(pos, caps);
        return Match(n->kids[i].get(), pos, caps,
                     [&](int p, const Caps& c) { return Seq(n, i + 1, p, c, k); });
    }
    // Iterations after the required ones, from pos.
    bool More(const Node* n, int pos, const Caps& caps, const Cont& k) const {
        const Node* body = n->kids[0].get();
        // An iteration that did not move goes straight to k with its captures; repeating from the
        // same position would not end.
        auto again = [&](int p, const Caps& c) {
            if (p == pos)
                return k(p, c);
            return More(n, p, c, k);
        };
        // Lazy offers the shortest match first: on "aa", a*? gives k the positions 0, 1, 2, while
        // the greedy branch below gives 2, 1, 0.
        if (n->lazy) {
            if (k(pos, caps))
                return true;
            return Match(body, pos, caps, [&](int p, const Caps& c) {
                return k(p, c) || (p != pos && More2(n, p, c, k));
            });
        }
        return Match(body, pos, caps, again) || k(pos, caps);
    }
    // A lazy loop after an iteration that moved: one more iteration, the continuation first
    // after it.
    bool More2(const Node* n, int pos, const Caps& caps, const Cont& k) const {
        // The caller has already tried k at pos, so this starts with the body and does not offer
        // pos a second time.
        return Match(n->kids[0].get(), pos, caps, [&](int p, const Caps& c) {
            return k(p, c) || (p != pos && More2(n, p, c, k));
        });
    }
    bool Repeat(const Node* n, int pos, const Caps& caps, const Cont& k) const {
        const Node* body = n->kids[0].get();
        // Only the shapes that Generator builds are told apart: max 1 is ?, otherwise min 0 is *
        // and the rest is taken as +. A counted repeat such as {2,3} would run as +.
        if (n->max == 1) { // ?
            if (n->lazy)
                return k(pos, caps) || Match(body, pos, caps, k);
            return Match(body, pos, caps, k) || k(pos, caps);
        }
        if (n->min == 0)
            return More(n, pos, caps, k);
        // +: one required iteration, then as *
        return Match(body, pos, caps, [&](int p, const Caps& c) {
            if (p == pos)
                return k(p, c);
            if (n->lazy)
                return k(p, c) || More2(n, p, c, k);
            return More(n, p, c, k);
        });
    }

    const std::u16string& m_t;
    const Node* m_root;
    const std::vector<const Node*>& m_groups;
    mutable std::vector<std::pair<int, int>> m_calls; // unfinished calls: group, start
};

// Builds the tree and the pattern text in one walk, each method appending its text in reading
// order, so that both describe the same pattern.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Appends to text, so the caller passes it in empty. The returned tree owns the nodes and
    // groups only points into it, so the tree must outlive that list.
    std::unique_ptr<Node> Pattern(std::u16string* text, std::vector<const Node*>* groups) {
        m_groups.clear();
        auto n = Alt(0, text);
        *groups = m_groups;
        return n;
    }
    std::u16string Text() {
        std::u16string t;
        int n = Pick(9);
        for (int i = 0; i < n; ++i)
            t += u"aab\n"[Pick(4)];
        return t;
    }

private:
    int Pick(int n) { return (int)(m_rng() % (unsigned)n); }

    std::unique_ptr<Node> Alt(int depth, std::u16string* out) {
        auto alt = std::make_unique<Node>();
        alt->kind = Node::ALT;
        int n = (depth < 2 && Pick(4) == 0) ? 2 : 1;
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                *out += u"|";
            alt->kids.push_back(Seq(depth, out));
        }
        return alt;
    }
    std::unique_ptr<Node> Seq(int depth, std::u16string* out) {
        auto seq = std::make_unique<Node>();
        seq->kind = Node::SEQ;
        int n = Pick(4);
        for (int i = 0; i < n; ++i)
            seq->kids.push_back(Quantified(depth, out));
        return seq;
    }
    std::unique_ptr<Node> Quantified(int depth, std::u16string* out) {
        auto atom = Atom(depth, out);
        // Values 0 to 2 index the quantifier string below and 3 to 5 leave the atom bare, as ^ and
        // $ are whatever was drawn.
        int q = Pick(6);
        if (q >= 3 || atom->kind == Node::BOL || atom->kind == Node::EOL)
            return atom;
        auto rep = std::make_unique<Node>();
        rep->kind = Node::REPEAT;
        rep->min = q == 1 ? 1 : 0;
        rep->max = q == 2 ? 1 : -1;
        *out += u"*+?"[q];
        if (Pick(3) == 0) {
            rep->lazy = true;
            *out += u"?";
        }
        rep->kids.push_back(std::move(atom));
        return rep;
    }
    std::unique_ptr<Node> Atom(int depth, std::u16string* out) {
        auto n = std::make_unique<Node>();
        // Values 7 to 9 make a group, so the smaller range at depth 3 ends the nesting.
        int k = Pick(depth < 3 ? 10 : 7);
        if (Pick(12) == 0) { // a call of the pattern or of a group opened so far
            n->kind = Node::CALL;
            // Enclosing groups are already listed while still open, so the call may be recursive.
            n->group = Pick((int)m_groups.size() + 1);
            *out += n->group ? u"(?" + Number(n->group) + u")" : u"(?R)";
            return n;
        }
        switch (k) {
        case 0:
        case 1:
            n->kind = Node::CHAR;
            n->c = u'a';
            *out += u"a";
            break;
        case 2:
            n->kind = Node::CHAR;
            n->c = u'b';
            *out += u"b";
            break;
        case 3:
            n->kind = Node::ANY;
            *out += u".";
            break;
        case 4:
            n->kind = Pick(2) ? Node::CLASS_AB : Node::CLASS_NOT_A;
            *out += n->kind == Node::CLASS_AB ? u"[ab]" : u"[^a]";
            break;
        case 5:
            n->kind = Node::BOL;
            *out += u"^";
            break;
        case 6:
            n->kind = Node::EOL;
            *out += u"$";
            break;
        default: {
            n->kind = Node::GROUP;
            bool capture = Pick(3) != 0;
            // The slot is taken before the contents are generated, which numbers groups by their
            // opening parenthesis: in ((a)b) the outer group gets slot 0 and the inner one slot 1.
            n->group = capture ? (int)m_groups.size() : -1;
            if (capture)
                m_groups.push_back(n.get());
            *out += capture ? u"(" : u"(?:";
            n->kids.push_back(Alt(depth + 1, out));
            *out += u")";
        }
        }
        return n;
    }

    static std::u16string Number(int n) {
        std::u16string s;
        for (char c : std::to_string(n))
            s += (char16_t)c;
        return s;
    }

    std::mt19937 m_rng;
    std::vector<const Node*> m_groups;
};

// Writes the captures in the form used for comparison: {0, 1} and {-1, -1} on "ab" give "a|-". A
// group that matched nothing at a valid position gives an empty field instead of the dash.
std::u16string RefCaptures(const Caps& caps, const std::u16string& text) {
    std::u16string out;
    for (size_t g = 0; g < caps.size(); ++g) {
        if (g > 0)
            out += u"|";
        out +=
            caps[g].first < 0 ? u"-" : text.substr(caps[g].first, caps[g].second - caps[g].first);
    }
    return out;
}

TEST(RegexDifferential, EngineAgreesWithTheReferenceMatcher) {
    Generator gen(20261216);
    int compared = 0;
    for (int i = 0; i < 2500; ++i) {
        std::u16string pattern;
        std::vector<const Node*> groupNodes;
        auto tree = gen.Pattern(&pattern, &groupNodes);
        const int groups = (int)groupNodes.size();
        for (int j = 0; j < 8; ++j) {
            std::u16string text = gen.Text();
            Reference ref(text, tree.get(), groupNodes);
            SearchOutcome expect;
            Caps start(groups, {-1, -1});
            // Start positions are tried from the left and the loop stops at the first that
            // matches. The end of the text is included, since a pattern such as $ can match there.
            for (int s = 0; s <= (int)text.size() && expect.result == 0; ++s) {
                // Returning true keeps the first match in priority order, not the longest: a+|ab
                // on "ab" gives length 1.
                ref.Match(tree.get(), s, start, [&](int p, const Caps& c) {
                    expect = SearchOutcome{1, s, p - s, RefCaptures(c, text)};
                    return true;
                });
            }
            for (int options : {0, REGEX_NO_OPTIMIZE}) {
                SCOPED_TRACE(Utf8(pattern) + " on \"" + Utf8(text) + "\" options " +
                             std::to_string(options));
                SearchOutcome got = SearchOnce(pattern, options, text);
                ASSERT_EQ(got.result, expect.result);
                if (got.result == 1) {
                    ASSERT_EQ(got.column, expect.column);
                    ASSERT_EQ(got.length, expect.length);
                    ASSERT_EQ(Utf8(got.captures), Utf8(expect.captures));
                }
                ++compared;
            }
        }
    }
    // A failed ASSERT leaves the test early, so this is reached only when each comparison agreed.
    EXPECT_EQ(compared, 2500 * 8 * 2);
}

} // namespace
