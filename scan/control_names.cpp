#include "scan/window_controls.h"

namespace pelnor {

std::string_view NameOf(Control control) {
    switch (control) {
        case Control::起始地址:
            return "起始地址";
        case Control::终止地址:
            return "终止地址";
        case Control::延迟:
            return "延迟";
        case Control::列表:
            return "列表";
        case Control::显示在线主机:
            return "显示在线主机";
        case Control::在线主机数:
            return "在线主机数";
        case Control::进度:
            return "进度";
        case Control::网络地址:
            return "网络地址";
        case Control::连通次数:
            return "连通次数";
        case Control::Ping:
            return "Ping";
        case Control::搜索:
            return "搜索";
        case Control::停止搜索:
            return "停止搜索";
    }
    return {};
}

}  // namespace pelnor
