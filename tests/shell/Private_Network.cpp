// These tests open the program's UDP ports (7777, 7778) and start the
// program itself. So that they never meet another test program holding those
// ports, this test program moves into a network namespace of its own before
// main runs (when it may: as root, which the test command is), with only
// the loopback interface, up.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool BringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return ok;
}

const bool g_privateNetwork = [] {
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    return BringLoopbackUp();
}();

} // namespace

bool TestsHavePrivateNetwork()
{
    return g_privateNetwork;
}
