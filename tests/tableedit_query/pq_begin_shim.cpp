// A client library over the real libpq whose next "begin" or "commit", once armed, finds the
// connection gone (a commit also after the server did it): the way a session lost right after
// (or during) a commit looks to the save.
// Every other entry point is libpq's own, found through this library's dependency on it.
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
std::atomic<int> g_armed{0};
std::atomic<int> g_armedCommit{0};
std::atomic<int> g_armedCommitted{0};
std::atomic<int> g_armedHeld{0};
std::atomic<int> g_heldSocket{-1};
} // namespace

extern "C" {

__attribute__((visibility("default"))) int PQsendQuery(PGconn* conn, const char* query) {
    static auto real =
        reinterpret_cast<int (*)(PGconn*, const char*)>(dlsym(RTLD_NEXT, "PQsendQuery"));
    if (query && std::strcmp(query, "begin") == 0 && g_armed.exchange(0))
        shutdown(PQsocket(conn), SHUT_RDWR);
    if (query && std::strcmp(query, "commit") == 0 && g_armedCommit.exchange(0))
        shutdown(PQsocket(conn), SHUT_RDWR);
    if (query && std::strcmp(query, "commit") == 0 && g_armedCommitted.exchange(0)) {
        // The server commits and answers; the answer never reaches the caller.
        static auto exec =
            reinterpret_cast<PGresult* (*)(PGconn*, const char*)>(dlsym(RTLD_NEXT, "PQexec"));
        PQclear(exec(conn, query));
        shutdown(PQsocket(conn), SHUT_RDWR);
    }
    if (query && std::strcmp(query, "commit") == 0 && g_armedHeld.exchange(0)) {
        // The caller's end of the connection breaks; the server's stays open (held here), as
        // when the network goes and the server has not noticed yet.
        int sock = PQsocket(conn);
        g_heldSocket = dup(sock);
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
            close(pair[1]); // a connection whose other end has gone
            dup2(pair[0], sock);
            close(pair[0]);
        }
    }
    return real(conn, query);
}

// For the test itself: the next "commit" finds the connection broken on the caller's side,
// while the server still holds the session with its open transaction until released.
__attribute__((visibility("default"))) void QvShimHoldNextCommit() {
    g_armedHeld = 1;
}

__attribute__((visibility("default"))) void QvShimReleaseHeld() {
    int held = g_heldSocket.exchange(-1);
    if (held >= 0)
        close(held);
}

// For the test itself: the next "begin" loses the connection.
__attribute__((visibility("default"))) void QvShimLoseNextBegin() {
    g_armed = 1;
}

// For the test itself: the next "commit" is done on the server, and the connection is lost
// before its answer arrives.
__attribute__((visibility("default"))) void QvShimCommitThenLoseNext() {
    g_armedCommitted = 1;
}

// For the test itself: the next "commit" loses the connection.
__attribute__((visibility("default"))) void QvShimLoseNextCommit() {
    g_armedCommit = 1;
}
}
