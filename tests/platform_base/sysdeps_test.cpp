// Dynamic loading restricted to the system search, the window-handle table, pages mapped
// ahead of their first stores, and large blocks on huge pages.
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base/dynload.h"
#include "platform/base/memmap.h"
#include "platform/base/module.h"
#include "platform/base/msgroute.h"
#include "tests/support/temp_dir.h"

namespace {

// Which pages of a mapping are resident.
std::vector<bool> Resident(const void* base, size_t pages) {
    std::vector<unsigned char> in(pages);
    EXPECT_EQ(mincore(const_cast<void*>(base), pages * size_t(getpagesize()), in.data()), 0);
    std::vector<bool> out;
    for (unsigned char b : in)
        out.push_back((b & 1) != 0);
    return out;
}

// Only the whole pages inside the range are mapped; what the block holds is unchanged and fresh
// pages read as zero.
TEST(PrefaultForWrite, MapsTheWholePagesOfTheRangeAndKeepsTheContents) {
    const size_t page = size_t(getpagesize());
    struct Case {
        const char* name;
        size_t from, bytes; // in bytes from the start of an 8-page mapping
        std::vector<bool> resident;
    };
    const Case cases[] = {
        {"nothing", 0, 0, {true, false, false, false, false, false, false, false}},
        {"less than a page",
         1 * page + 1,
         page - 2,
         {true, false, false, false, false, false, false, false}},
        {"two whole pages",
         2 * page,
         2 * page,
         {true, false, true, true, false, false, false, false}},
        {"ragged ends",
         2 * page + 5,
         3 * page,
         {true, false, false, true, true, false, false, false}},
        {"to the end", 5 * page, 3 * page, {true, false, false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* map =
            mmap(nullptr, 8 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        auto* bytes = static_cast<unsigned char*>(map);
        bytes[0] = 0x5A; // a page already written keeps its byte
        PrefaultForWrite(bytes + c.from, c.bytes);
        EXPECT_EQ(Resident(map, 8), c.resident);
        EXPECT_EQ(bytes[0], 0x5A);
        for (size_t i = 1; i < 8 * page; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
        munmap(map, 8 * page);
    }
}

namespace {

// The flags the kernel shows for the mapping that holds addr ("hg": huge pages asked for).
std::string MappingFlags(const void* addr) {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f)
        return {};
    char line[512];
    bool inside = false;
    std::string flags;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2)
            inside = uintptr_t(addr) >= from && uintptr_t(addr) < to;
        else if (inside && std::strncmp(line, "VmFlags:", 8) == 0)
            flags = line + 8;
    }
    std::fclose(f);
    return flags;
}

} // namespace

// A large block starts at a huge-page boundary, is not touched until written, reads as zero
// when new, and comes back as it was for the next request of its size only.
TEST(MapLargeBlock, AlignedUntouchedAndReusedForTheSameSizeOnly) {
    const size_t page = size_t(getpagesize());
    const size_t bytes = 1066 * 622 * 4; // a window's pixels
    auto* block = static_cast<unsigned char*>(MapLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(uintptr_t(block) % (uintptr_t(2) << 20), 0u);
    const size_t pages = (bytes + page - 1) / page;
    EXPECT_EQ(Resident(block, pages), std::vector<bool>(pages, false)) << "touched when mapped";
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    block[bytes - 1] = 0x5A;
    if (access("/sys/kernel/mm/transparent_hugepage/enabled", R_OK) == 0) {
        EXPECT_NE(MappingFlags(block).find(" hg"), std::string::npos) << MappingFlags(block);
    }

    UnmapLargeBlock(block, bytes);
    auto* again = static_cast<unsigned char*>(MapLargeBlock(bytes));
    EXPECT_EQ(again, block) << "the block given back was not kept";
    EXPECT_EQ(again[bytes - 1], 0x5A) << "a kept block is given as it was";
    UnmapLargeBlock(again, bytes);

    auto* other = static_cast<unsigned char*>(MapLargeBlock(bytes + 64 * page));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, block) << "a block of another size was reused";
    EXPECT_EQ(other[bytes - 1], 0);
    UnmapLargeBlock(other, bytes + 64 * page); // keeps it; the one of the first size goes
    EXPECT_EQ(mincore(block, page, std::vector<unsigned char>(1).data()), -1)
        << "the block kept before was not unmapped";
}

// A table indexed by UTF-16 unit takes only the pages written, when made and when cleared
// again, and reads as zeros wherever nothing was written; a clear zeroes every page written,
// also one written at its last element, and takes no other page.
TEST(ZeroTable, TakesOnlyThePagesWrittenAndReadsZeroElsewhere) {
    const size_t page = size_t(getpagesize());
    ZeroTable<int, 65536> table;
    const size_t pages = sizeof(int) * 65536 / page;
    EXPECT_EQ(Resident(table.data(), pages), std::vector<bool>(pages, false))
        << "touched when made";
    table.Set(0x3042, 7);
    table.Set(0x3043, 8);
    table.Set(65535, 9);
    std::vector<bool> written(pages, false);
    written[0x3042 * sizeof(int) / page] = true;
    written[pages - 1] = true;
    EXPECT_EQ(Resident(table.data(), pages), written) << "more than the pages written was taken";
    EXPECT_EQ(table[0x3042], 7);
    EXPECT_EQ(table[0x3041], 0);
    EXPECT_EQ(table[65535], 9);
    table.Clear();
    const std::vector<bool> after = Resident(table.data(), pages);
    for (size_t p = 0; p < pages; ++p)
        EXPECT_TRUE(!after[p] || written[p]) << "the clear took page " << p << ", which nobody wrote";
    for (size_t i : {size_t(0x3042), size_t(0x3043), size_t(65535)})
        EXPECT_EQ(table[i], 0) << "a cleared table kept the value at " << i;
    table.Set(10, 3); // written again after the clear: the clear after it finds it too
    table.Clear();
    EXPECT_EQ(table[10], 0);
}

// The mapping thread maps every requested range, in order, while the caller goes on writing; a
// range written before the thread reached it keeps what was written. Drain returns only once all
// of it is done, and an object with requests still queued ends (its thread joined) all the same.
TEST(PrefaultAhead, MapsEachRequestedRangeWhileTheWriterGoesOn) {
    const size_t page = size_t(getpagesize());
    const size_t pages = 64;
    void* map =
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(map);
    {
        PrefaultAhead ahead;
        ahead.Drain(); // nothing asked yet: returns at once, starts no thread
        for (size_t p = 0; p < 32; p += 8) {
            ASSERT_TRUE(ahead.Request(bytes + p * page, 8 * page));
            bytes[p * page + 3] = static_cast<unsigned char>(p + 1); // the writer races it
        }
        ahead.Drain();
        std::vector<bool> want(pages, false);
        for (size_t p = 0; p < 32; ++p)
            want[p] = true;
        EXPECT_EQ(Resident(map, pages), want);
        for (size_t p = 0; p < 32; p += 8)
            EXPECT_EQ(bytes[p * page + 3], p + 1);
        for (size_t i = 0; i < 32 * page; ++i) {
            if (i % (8 * page) != 3) {
                ASSERT_EQ(bytes[i], 0) << i;
            }
        }
        // Requests still queued at the end: the object's end waits only for the one in hand.
        for (size_t p = 32; p < pages; p += 8)
            ahead.Request(bytes + p * page, 8 * page);
    }
    munmap(map, pages * page);
}

TEST(DynLoad, SystemSearchAndAbsolutePathsOnly) {
    HMODULE h = LoadLibraryW(u"libpq.so.5");
    ASSERT_NE(h, nullptr) << GetLastLoadError();
    EXPECT_NE(GetProcAddress(h, "PQconnectdb"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "PQnoSuchEntryPoint"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));

    for (const char16_t* bad : {u"./libpq.so.5", u"lib/libpq.so.5", u"", u"../libpq.so.5"}) {
        SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
        EXPECT_EQ(LoadLibraryW(bad), nullptr);
    }
    EXPECT_EQ(LoadLibraryW(u"libquorvin-no-such-library.so"), nullptr);
}

extern "C" int qv_dynload_probe(); // the program's own, from a library it links

// A library loaded at run time binds to its own dependencies, as a Windows module binds to the
// modules it imports from, before any library of the program that defines the same symbol.
TEST(DynLoad, ALibraryBindsToItsOwnDependenciesFirst) {
    if (!QV_LOADLIBRARY_OWN_BINDING)
        GTEST_SKIP() << "the sanitizers' runtimes refuse that binding";
    ASSERT_EQ(qv_dynload_probe(), 2);
    HMODULE h = LoadLibraryA(QV_DYNLOAD_USER_PATH);
    ASSERT_NE(h, nullptr) << GetLastLoadError();
    auto ask = reinterpret_cast<int (*)()>(GetProcAddress(h, "qv_dynload_ask"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask(), 1) << "bound to the program's symbol instead of its dependency's";
    EXPECT_EQ(qv_dynload_probe(), 2) << "the program keeps its own";
    EXPECT_TRUE(FreeLibrary(h));
}

// The data folder of a program in the build tree (data/ beside it) and of an installed one
// (bin/ with share/quorvin/ beside it).
TEST(ProgramDataFolder, BesideTheProgramOrInstalledUnderShare) {
    TestTempDir dir("qv-datafolder");
    ASSERT_TRUE(dir.Ok());
    const std::string& root = dir.Path();
    CString base = CString::FromUtf8(root);
    ASSERT_EQ(mkdir((root + "/bin").c_str(), 0755), 0);
    EXPECT_EQ(ProgramDataFolderFor(base + u"/bin/quorvin"), base + u"/bin/data/")
        << "neither exists: beside the program";
    ASSERT_EQ(mkdir((root + "/share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/share/quorvin").c_str(), 0755), 0);
    EXPECT_EQ(ProgramDataFolderFor(base + u"/bin/quorvin"), base + u"/bin/../share/quorvin/");
    ASSERT_EQ(mkdir((root + "/bin/data").c_str(), 0755), 0);
    EXPECT_EQ(ProgramDataFolderFor(base + u"/bin/quorvin"), base + u"/bin/data/")
        << "the build tree's folder comes first";
    EXPECT_EQ(ProgramDataFolderFor(u"quorvin"), CString());
    EXPECT_EQ(GetProgramDataFolder().Right(6), CString(u"/data/")) << "this test's own folder";
}

class Recorder : public MessageTarget {
public:
    LRESULT DeliverSend(HWND, UINT msg, WPARAM, LPARAM) override {
        log.push_back(msg);
        return 42;
    }
    BOOL DeliverPost(HWND, UINT msg, WPARAM, LPARAM) override {
        log.push_back(msg + 1000);
        return TRUE;
    }
    std::vector<UINT> log;
};

TEST(MessageRoute, HandlesAreNeverReused) {
    Recorder r;
    HWND a = RegisterMessageTarget(&r);
    EXPECT_TRUE(IsWindow(a));
    EXPECT_EQ(SendMessage(a, 5), 42);
    EXPECT_TRUE(PostMessage(a, 6));
    UnregisterMessageTarget(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(SendMessage(a, 7), 0);
    EXPECT_FALSE(PostMessage(a, 8));
    HWND b = RegisterMessageTarget(&r);
    EXPECT_NE(a, b);
    EXPECT_EQ(SendMessage(a, 9), 0); // the old handle still reaches nothing
    UnregisterMessageTarget(b);
    EXPECT_EQ(r.log, (std::vector<UINT>{5, 1006}));
    EXPECT_FALSE(IsWindow(nullptr));
}

} // namespace
