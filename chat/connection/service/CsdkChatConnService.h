#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/connection/service/CsdkChatConnManagers.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConnInitArgs.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/logging/CsdkChatConnServiceView.h"
#include "chat/foundation/logging/LogTypes.h"
#include "chat/foundation/settings/CsdkChatSettingConnMrg.h"
#include "chat/foundation/settings/ProductChannelData.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VLockSingleton.h"

namespace zezedu::client::v2::dto::product {
class ProductConfigResponse;
}

namespace vorn::chat {

class CsdkChatConnApiUtil;
class CsdkChatConnInitConfig;
class CsdkChatConnectMrg;

// The process-wide service of the chat connection layer. Its init checks the arguments,
// builds the connection configuration and an HTTP API layer of its own and fetches the product
// configuration; the reply (main thread) turns it into the realtime address, the compression
// switch, the message and group settings and the clock offset, makes the managers and marks
// the service initialised. It also fetches the channel list and uploads log reports.
//
// Threads: calls from any thread (the session holder's init comes from the SDK worker); the
// replies run on the main thread. The initialised flag is atomic; the configuration, the
// settings and the manager set are shared pointers replaced whole under the service's lock,
// so a reader keeps what it took. Callbacks are called with no lock held.
class CsdkChatConnService final : public runtime::VLockSingleton<CsdkChatConnService>,
                                  public CsdkChatConnServiceView,
                                  public std::enable_shared_from_this<CsdkChatConnService> {
public:
    using OnInitService = std::function<void(CsdkChatCode, std::string)>;
    using OnUserLoginCall = std::function<void(CsdkUserLoginReq)>;
    using OnUserLoginByTokenCall = std::function<void(CsdkUserTokenLoginReq)>;
    using FetchChannelDataDelegate =
        std::function<void(CsdkChatCode, std::string, std::vector<ProductChannelData>)>;
    using ReportLogResponse = std::function<void(CsdkChatCode, std::string)>;

    // Also points the HTTP client's log at the SDK log, errors and worse.
    void SetDebug(bool isDebug);
    // Reads the SDK device id. Main thread, before InitService.
    void InitLocalResourceInMainThread();
    // Answers once through onInitService: at once for argument errors (2002) and a failure to
    // prepare the request (2004), else from the product-configuration reply: 2000, or -97 with
    // the reason. Without a callback nothing happens.
    void InitService(const CsdkChatConnInitArgs* connInitArgs, OnInitService onInitService);
    // The product's channels; answers its own callback once. Before the first init: (-99,
    // "not use Init before ApiReq") at once.
    void FetchChannelData(FetchChannelDataDelegate call);
    // Uploads a log report; answers its own callback once, as FetchChannelData.
    void LogReportRequestData(const ReportLogReq& resReportLogReq,
                              ReportLogResponse reportLogResponse);
    // Clears the initialised flag; everything else stays.
    void UnInit();

    // Logins that arrive before the start-up succeeded; the next successful init runs each
    // once on the main thread, after the managers and the initialised flag, then clears it.
    void SetPendingUserLogin(OnUserLoginCall call, CsdkUserLoginReq request);
    void SetPendingUserLoginByToken(OnUserLoginByTokenCall call, CsdkUserTokenLoginReq request);
    void ClearPendingLogins();

    bool IsDebug() const { return m_debug.load(); }
    bool IsInit() const { return m_isInit.load(); }
    std::shared_ptr<CsdkChatConnInitConfig> InnerConfig() const;
    // The HTTP API layer of the latest init, made with its configuration; none before it.
    std::shared_ptr<CsdkChatConnApiUtil> Api() const;
    // The configuration's product id; none without a configuration.
    std::optional<std::string> ProductId() const;
    std::shared_ptr<CsdkChatSettingConnMrg> SettingConnMrg() const;
    std::shared_ptr<const CsdkChatConnManagers> Managers() const;
    // The realtime connection's manager, made with the service and kept for its life.
    std::shared_ptr<CsdkChatConnectMrg> ConnectMrg() const;
    std::string DevicesID() const;

    // What logging reads of the service.
    bool isInit() const override { return IsInit(); }
    bool hasAuthMrg() const override;
    std::optional<std::string> roleId() const override;

    // The reason a product configuration cannot start the service; none when it can.
    static std::optional<std::string> RealtimeNodeProblem(const std::string& address);

protected:
    void OnSingletonInit() override;
    void OnSingletonDestroy() override;

private:
    friend class runtime::VLockSingleton<CsdkChatConnService>;
    CsdkChatConnService() = default;

    void OnInitReply(CsdkChatCode code, const std::string& msg,
                     const zezedu::client::v2::dto::product::ProductConfigResponse* resp,
                     const std::shared_ptr<CsdkChatConnInitConfig>& config,
                     const std::shared_ptr<CsdkChatConnApiUtil>& api,
                     const OnInitService& onInitService);
    void ApplyProductConfig(const zezedu::client::v2::dto::product::ProductConfigResponse& resp,
                            const std::shared_ptr<CsdkChatConnInitConfig>& sharedConfig,
                            const std::shared_ptr<CsdkChatConnApiUtil>& api);
    void RunPendingLogins();
    // Destroys the ticker of the set that is replaced and makes the new set's. Main thread.
    static void SwapTickers(const std::shared_ptr<const CsdkChatConnManagers>& previous,
                            const std::shared_ptr<const CsdkChatConnManagers>& next);

    std::atomic<bool> m_debug{false};
    std::atomic<bool> m_isInit{false};

    mutable Mutex m_mutex;
    std::shared_ptr<CsdkChatConnInitConfig> m_innerConfig GUARDED_BY(m_mutex);
    std::shared_ptr<CsdkChatConnApiUtil> m_api GUARDED_BY(m_mutex);
    std::shared_ptr<CsdkChatSettingConnMrg> m_csdkChatSettingConnMrg GUARDED_BY(m_mutex);
    std::shared_ptr<const CsdkChatConnManagers> m_managers GUARDED_BY(m_mutex);
    std::shared_ptr<CsdkChatConnectMrg> m_csdkChatConnectMrg GUARDED_BY(m_mutex);
    std::string m_devicesID GUARDED_BY(m_mutex);
    OnUserLoginCall m_onUserLoginCall GUARDED_BY(m_mutex);
    std::optional<CsdkUserLoginReq> m_csdkUserLoginReq GUARDED_BY(m_mutex);
    OnUserLoginByTokenCall m_onUserLoginByTokenCall GUARDED_BY(m_mutex);
    std::optional<CsdkUserTokenLoginReq> m_csdkUserLoginByTokenReq GUARDED_BY(m_mutex);
};

}  // namespace vorn::chat
