// A minimal PostgreSQL protocol 3 server for the client layer's failure tests.
#include "tests/pgclient/fake_pg_server.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Plays the server side of the PostgreSQL protocol on a loopback port. The constructor binds the
// socket and starts an acceptor thread, which gives each connection a thread running Serve:
// start-up, a fixed greeting, then a loop passing simple queries to Answer. Waits for input are
// cut into 20 ms polls that recheck m_stop, which lets the destructor join the threads even when a
// client stays connected.
constexpr uint32_t kSslRequest = 80877103;
constexpr uint32_t kGssRequest = 80877104;
constexpr uint32_t kCancelRequest = 80877102;

std::string Int32(uint32_t v) {
    uint32_t be = htonl(v);
    return std::string(reinterpret_cast<const char*>(&be), 4);
}

// The length counts its own four bytes but not the type byte: the body "I" gives length 5 and six
// bytes on the wire.
std::string Message(char type, const std::string& body) {
    return std::string(1, type) + Int32(uint32_t(body.size() + 4)) + body;
}

std::string Cstr(const std::string& s) {
    return s + '\0';
}

void Send(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the data, so the loop resumes at done. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

} // namespace

FakePgServer::FakePgServer(bool refuseClientEncoding) : m_refuseEncoding(refuseClientEncoding) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port zero lets the kernel pick a free port, which getsockname reads back. m_port stays 0 if
    // a step fails.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        ::listen(m_listen, 8) == 0 &&
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

FakePgServer::~FakePgServer() {
    // The acceptor is joined first, so m_clients can no longer grow while its threads are joined,
    // and the listening socket is closed only once nobody polls it.
    m_stop = true;
    m_acceptor.join();
    ::close(m_listen);
    std::lock_guard<std::mutex> lock(m_mu);
    for (std::thread& t : m_clients)
        t.join();
}

std::string FakePgServer::ConnString() const {
    return "host=127.0.0.1 port=" + std::to_string(m_port) +
           " user=fake dbname=fake sslmode=disable gssencmode=disable connect_timeout=5";
}

void FakePgServer::AcceptLoop() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mu);
        m_clients.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

bool FakePgServer::ReadExact(int fd, void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        if (m_stop)
            return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout is not a failure: the loop goes round to look at m_stop again.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        ssize_t r = ::recv(fd, static_cast<char*>(buf) + done, n - done, 0);
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

void FakePgServer::Serve(int fd) {
    for (;;) { // the start-up packet, after any SSL or GSS request
        uint32_t len, code;
        if (!ReadExact(fd, &len, 4) || !ReadExact(fd, &code, 4))
            return;
        len = ntohl(len), code = ntohl(code);
        // The length covers itself and the code, so an SSL request of length 8 leaves nothing more
        // to read.
        std::string rest(len > 8 ? len - 8 : 0, '\0');
        if (!ReadExact(fd, rest.data(), rest.size()))
            return;
        if (code == kSslRequest || code == kGssRequest) {
            // "N" declines encryption; the client may then send its real start-up packet on the
            // same connection, hence the loop.
            Send(fd, "N");
            continue;
        }
        if (code == kCancelRequest) {
            ++m_cancels; // and ignored: this server never stops a query
            return;
        }
        break;
    }
    // Authentication code 0 means accepted, so no password is asked for.
    std::string hello = Message('R', Int32(0));
    hello += Message('S', Cstr("server_version") + Cstr("15.0"));
    hello += Message('S', Cstr("client_encoding") + Cstr("UTF8"));
    hello += Message('S', Cstr("standard_conforming_strings") + Cstr("on"));
    hello += Message('K', Int32(4242) + Int32(17));
    hello += Message('Z', "I");
    Send(fd, hello);
    for (;;) {
        char type;
        uint32_t len;
        if (!ReadExact(fd, &type, 1) || !ReadExact(fd, &len, 4))
            return;
        len = ntohl(len);
        std::string body(len > 4 ? len - 4 : 0, '\0');
        if (!ReadExact(fd, body.data(), body.size()) || type == 'X')
            return;
        // The body ends in a zero byte, which c_str() drops. Other message types are read and get
        // no reply.
        if (type == 'Q')
            Answer(fd, std::string(body.c_str()));
    }
}

void FakePgServer::Answer(int fd, const std::string& query) {
    // Without a ReadyForQuery the client stays busy, while Serve goes back to reading and still
    // notices a disconnect.
    if (query.find("hang") != std::string::npos)
        return; // never answered
    if (m_refuseEncoding && query.find("client_encoding") != std::string::npos) {
        // Each field is a type letter and a zero-terminated string; one more zero ends the list.
        std::string fields = 'S' + Cstr("ERROR") + 'V' + Cstr("ERROR") + 'C' + Cstr("22023") + 'M' +
                             Cstr("invalid value for parameter \"client_encoding\": \"UNICODE\"") +
                             '\0';
        Send(fd, Message('E', fields) + Message('Z', "I"));
        return;
    }
    Send(fd, Message('C', Cstr("SET")) + Message('Z', "I"));
}
