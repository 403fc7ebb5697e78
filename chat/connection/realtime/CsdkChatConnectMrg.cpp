/*
 * Holds one socket manager at a time, taken on the first connect and let go on disconnect, and
 * runs the heartbeat over it. A ping registers its answer's handler before it is sent; the answer
 * then raises the pong event, releases that handler and may correct the clock offset. Calls into
 * the socket manager are made after the mutex is released.
 */
#include "chat/connection/realtime/CsdkChatConnectMrg.h"

#include <typeindex>

#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/connection/socket/HeartBeateModel.h"
#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {

CsdkChatConnectMrg::CsdkChatConnectMrg(std::shared_ptr<CsdkRealtimeContext> context,
                                       SocketManagerSource source)
    : context_(std::move(context)), source_(std::move(source)) {}

std::shared_ptr<CsdkChatSocketManager> CsdkChatConnectMrg::SocketManager() const {
    MutexLock lock(mutex_);
    return _csdkChatSocketManager;
}

std::string CsdkChatConnectMrg::ProductId() const {
    MutexLock lock(mutex_);
    return productId_;
}

void CsdkChatConnectMrg::ProductId(std::string productId) {
    MutexLock lock(mutex_);
    productId_ = std::move(productId);
}

int64_t CsdkChatConnectMrg::TimeStamp() {
    return CsdkConnTool::TimeStamp();
}

void CsdkChatConnectMrg::Connect() {
    std::shared_ptr<CsdkChatSocketManager> manager;
    bool taken = false;
    {
        MutexLock lock(mutex_);
        if (!_csdkChatSocketManager) {
            // Taken under the lock, so two threads connecting at once share one manager and only
            // the one that took it sets it up. If the source returns null, nothing is held and the
            // next call asks again.
            _csdkChatSocketManager = source_ ? source_() : CsdkChatSocketManager::Instance();
            taken = true;
        }
        manager = _csdkChatSocketManager;
    }
    if (!manager) return;
    if (taken) {
        // The context has to be in place before SendConnect, which gives it to the push handlers
        // and needs it for the login.
        manager->SetContext(context_);
        manager->Init(context_->FirstTcpServerDomain(), context_->FirstTcpServerPort());
        LogHelper::Log([this] { return context_->FirstTcpServerUrl(); });
    }
    if (manager->IsConnect()) return;
    LogHelper::Log([] { return "CsdkChatConnectMrg.Connect"; });
    manager->SendConnect();
}

void CsdkChatConnectMrg::DisConnectRealtime() {
    std::shared_ptr<CsdkChatSocketManager> manager;
    {
        MutexLock lock(mutex_);
        // Moved out first, since Disconnect raises events and a listener may call back into this
        // object.
        manager = std::move(_csdkChatSocketManager);
        _csdkChatSocketManager.reset();
    }
    if (manager) manager->Disconnect();
}

void CsdkChatConnectMrg::SendPing(int32_t pingSeq) {
    auto manager = SocketManager();
    if (!manager || !manager->IsConnect()) return;
    // Frames whose op is not in this dictionary are dropped on receipt; the pong has reply type 3,
    // which maps to op 2.
    ProtoOpDic::Instance().AddProtoOpType(2, std::type_index(typeid(CsdkChatConnectMrg)));
    HeartBeateModel ping;
    ping.Seq(pingSeq);
    pingSeq_Temp.store(pingSeq);
    manager->AddHandler(
        VImMsgKey(3, pingSeq),
        VImMsgHandler(this, "OnImPongHandler",
                      [weak = weak_from_this()](const VImMsgPtr& m, const VImMsgPostBack& p) {
                          if (auto self = weak.lock()) self->OnImPongHandler(m, p);
                      }));
    manager->SendImOrdinaryMessage(&ping);
}

void CsdkChatConnectMrg::OnImPongHandler(const VImMsgPtr& reply, const VImMsgPostBack& postBack) {
    if (!reply) return;
    VCEventCenter::Instance()->Send(VCEventKeys::RealtimePong, reply->Seq(), TimeStamp());
    // Success removes the entry under this reply type and sequence number, so answered pings do
    // not pile up in the handler table.
    if (postBack)
        postBack(reply->OpType(), reply->RepType(), reply->Seq(), VImMsgPostType::Success);
    HeartBeateModel pong;
    pong.Seq(pingSeq_Temp.load());
    bool ok = false;
    const auto answer = pong.OnHeartBeateModel(reply, postBack, &ok);
    // Only a well-formed answer says what the server's clock reads; any other keeps the
    // offset as it was.
    if (ok) CsdkConnTool::InitDifferenceValue(answer.time());
}

}  // namespace vorn::chat
