/*
 * Sample handlers that write network events to the log and answer a cellular-download question
 * with a value the caller chose in advance.
 */
#include "launcher/examples/ExampleHandlers.h"

#include "engine/core/Debug.h"

namespace vorn::launcher {

namespace {

// Resolves about a second after the start, so a caller must await the task and cannot read the
// answer at once.
engine::Coroutine AnswerAfterASecond(bool answer, engine::Task<bool> result) {
    co_await engine::WaitSeconds{1.0};
    result->Resolve(answer);
}

}  // namespace

void ExampleHandlers::LogNetworkTypeChanged(NetworkType previousType, NetworkType currentType) {
    engine::Debug::Log(std::string("网络类型变化: ") + NetworkTypeName(previousType) + " -> " +
                       NetworkTypeName(currentType));
}

void ExampleHandlers::LogNetworkStatusChanged(bool isConnected) {
    engine::Debug::Log(std::string("网络状态变化: ") + (isConnected ? "已连接" : "已断开"));
}

engine::Task<bool> ExampleHandlers::LoggedCellularConfirmation(engine::Component* owner,
                                                               const std::string& tag,
                                                               int64_t downloadSize, bool answer) {
    // Integer division drops the fraction: 5767168 bytes, 5.5 MB, is logged as 5, and a size under
    // 1048576 as 0.
    engine::Debug::Log(tag + " 检测到流量网络，下载大小: " +
                       std::to_string(downloadSize / 1048576) + " MB，是否继续？");
    return engine::StartTask<bool>(
        owner, [answer](auto result) { return AnswerAfterASecond(answer, result); });
}

}  // namespace vorn::launcher
