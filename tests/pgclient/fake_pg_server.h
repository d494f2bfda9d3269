// A minimal PostgreSQL server on a local TCP port for failures a real server will not produce:
// it logs anyone in, can refuse the client encoding, and never answers a query holding "hang"
// (nor a cancel request).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakePgServer {
public:
    explicit FakePgServer(bool refuseClientEncoding);
    ~FakePgServer();
    // A libpq connection string for this server (no SSL, no GSS).
    std::string ConnString() const;
    int CancelRequests() const { return m_cancels.load(); }

private:
    void AcceptLoop();
    void Serve(int fd);
    bool ReadExact(int fd, void* buf, size_t n);
    void Answer(int fd, const std::string& query);

    bool m_refuseEncoding;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cancels{0};
    std::thread m_acceptor;
    std::mutex m_mu;
    std::vector<std::thread> m_clients;
};
