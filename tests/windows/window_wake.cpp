// Waking a host from pelnor.exe's list menu, by the keyboard, on links of the
// lab test's own (tests/ui/wake_lab.h), which PELNOR_WAKE_HOSTS names as
// "ADDRESS MAC" pairs, one for each link. The lab test checks what reached
// the hosts' side; here the packets are counted as this machine sees its own
// broadcasts, so that the program closes only once all three went.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <sstream>
#include <string>

#include "testbed/win32/driven_program.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor {
namespace {

// The wake item's access key, from its caption.
wchar_t WakeKey() {
    const std::string_view text =
        layout::HostListMenu[static_cast<std::size_t>(layout::ListCommand::Wake)].text;
    return static_cast<wchar_t>(text[text.find('&') + 1]);
}

// Port 9 of this machine, where its own broadcasts come back.
class Port9 {
  public:
    Port9() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in place{};
        place.sin_family = AF_INET;
        place.sin_port = htons(9);
        bound_ = socket_ != INVALID_SOCKET &&
                 bind(socket_, reinterpret_cast<sockaddr*>(&place), sizeof place) == 0;
        u_long on = 1;
        ioctlsocket(socket_, FIONBIO, &on);
    }
    ~Port9() {
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
        }
        if (started_) {
            WSACleanup();
        }
    }
    Port9(const Port9&) = delete;
    Port9& operator=(const Port9&) = delete;

    bool Bound() const { return bound_; }
    // Datagrams of the magic packet's size since the last call.
    int Count() const {
        int count = 0;
        char buffer[512];
        int got = 0;
        while ((got = recv(socket_, buffer, sizeof buffer, 0)) >= 0) {
            count += got == 102 ? 1 : 0;
        }
        return count;
    }

  private:
    bool started_ = false;
    bool bound_ = false;
    SOCKET socket_ = INVALID_SOCKET;
};

class WakeLab : public Window {
  protected:
    int OpenMenus() const {
        int open = 0;
        for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu != nullptr;
             menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(menu, &owner);
            open += owner == GetProcessId(P().Process()) && IsWindowVisible(menu) ? 1 : 0;
        }
        return open;
    }
    // Shift+F10, the item's key and Enter; true when its submenu opened.
    bool ChooseFirstTarget() const {
        Keys({VK_SHIFT}, VK_F10);
        if (!WaitFor([&] { return OpenMenus() == 1; }, 5000)) {
            return false;
        }
        Keys({}, static_cast<WORD>(WakeKey()));
        const bool submenu = WaitFor([&] { return OpenMenus() == 2; }, 1000);
        Keys({}, VK_RETURN);
        if (!WaitFor([&] { return OpenMenus() == 0; }, 1000)) {
            Keys({}, VK_ESCAPE);
            Keys({}, VK_ESCAPE);
        }
        return submenu;
    }
};

TEST_F(WakeLab, TheSelectedRowIsWokenThreeTimes) {
    const Port9 port;
    ASSERT_TRUE(port.Bound());
    const HWND list = P().Control(Control::列表);
    std::istringstream hosts(Env("PELNOR_WAKE_HOSTS"));
    std::string host, mac;
    int links = 0;
    while (hosts >> host >> mac) {
        SCOPED_TRACE(host);
        ++links;
        const std::string network = host.substr(0, host.rfind('.'));
        const int last = std::stoi(host.substr(host.rfind('.') + 1));
        P().SetAddress(Control::起始地址, network, last);
        P().SetAddress(Control::终止地址, network, last);
        P().SetChecked(true);
        P().Click(Control::搜索);
        ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
        ASSERT_EQ(P().Rows(), 1);
        const std::string summary = P().Status();
        Foreground();
        P().GiveFocus(list);
        // Nothing selected: the item is greyed and opens nothing.
        EXPECT_FALSE(ChooseFirstTarget());
        EXPECT_EQ(P().Status(), summary);

        Remote state(P().Process(), sizeof(LVITEMW));
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = item.stateMask;
        state.Write(&item, sizeof item);
        Send(list, LVM_SETITEMSTATE, 0, state.Param());
        P().GiveFocus(list);
        ASSERT_TRUE(ChooseFirstTarget());
        EXPECT_TRUE(WaitFor([&] { return P().Status() == "已向 " + mac + " 发送唤醒包。"; }, 5000))
            << P().Status();
        int seen = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                seen += port.Count();
                return seen >= 3;
            },
            5000))
            << seen;
    }
    EXPECT_EQ(links, 2);
}

}  // namespace
}  // namespace pelnor
