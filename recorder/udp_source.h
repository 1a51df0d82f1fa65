// A UDP port as a source: every datagram that arrives on it is recorded, its bytes taken as
// they came. Each is read as one message: it may hold several lines, and its end ends the last
// of them, whether that has a line end or not. With no host every local
// address is listened on; a multicast group as the host is joined on the default interface,
// and then other programs may listen to the same group and port too.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/net_address.h"
#include "platform/unique_fd.h"
#include "recorder/source.h"

namespace sondrel::recorder {

class UdpSource final : public Source {
  public:
    explicit UdpSource(NetAddress address);

    const std::string& Where() const override { return where_; }
    std::optional<Failure> Open(int stopDescriptor) override;
    void Close() override { socket_.Reset(); }
    int Descriptor() const override { return socket_.Get(); }
    ReadResult Read() override;
    std::size_t Waiting() const override;

  private:
    NetAddress address_;
    std::string where_;
    UniqueFd socket_;
    // Datagrams are fetched several at a time (one system call for a burst) and handed out one
    // by one; `next_` is the first not yet handed out, `fetched_` how many the last fetch got.
    std::string buffer_;
    std::vector<iovec> slots_;
    std::vector<mmsghdr> messages_;
    std::size_t fetched_ = 0;
    std::size_t next_ = 0;
};

}  // namespace sondrel::recorder
