/*
 * Starts the chat connection layer and holds the objects the rest of it works with. InitService
 * validates its arguments, publishes a configuration and an API layer, and requests the product
 * configuration; OnInitReply checks the answer, and ApplyProductConfig turns it into settings and
 * a new manager set. Only then is the initialised flag raised, the caller answered and any waiting
 * login run. Channel lists and log reports use the published API layer directly. Shared pointers
 * are swapped and copied under one mutex, while callbacks, manager creation and requests run
 * outside it.
 */
#include "chat/connection/service/CsdkChatConnService.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "api/logtracer/client/v1/tracer.pb.h"
#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/http/AsyncHttp.h"
#include "chat/connection/http/CsdkHttpLoggerOut.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/service/CsdkChatConnRealtimeContext.h"
#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/utils/StringValidUtil.h"
#include "chat/foundation/utils/VornDevicesUtils.h"
#include "chat/protocol/text/ProtoText.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/net/HttpClient.h"
#include "runtime/collections/VDictionaryUtils.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

namespace product = zezedu::client::v2::dto::product;
namespace logtracer = ::logtracer::client::v1;

constexpr const char* kInitMark = "CsdkChatConnService.InitService";
// Ends with a colon so that OnInitReply can append the reason directly, both for the log and for
// the callback.
constexpr const char* kInitFailure = "CsdkChatConnService.InitService error :";

// Makes a new object per channel, so the default message settings and the groups do not share one.
// The history and allowUserSend values are not carried here; ChannelDataOf passes them on.
std::shared_ptr<CsdkChatMessageConfig> MessageConfigOf(
    const product::model::ProductChannel& channel) {
    auto config = std::make_shared<CsdkChatMessageConfig>();
    const auto& message = channel.message();
    // The channel's msgFreq is what the SDK calls roam.
    config->roam = message.msgfreq();
    config->uic = message.uic();
    config->voice = message.voice();
    config->talk = message.talk();
    config->messageOperate = message.messageoperate();
    config->voice2Text = message.voice2text();
    config->translate = message.translate();
    config->withdraw = message.withdraw();
    return config;
}

// Copies a channel of the list reply into plain data that no longer depends on the protobuf
// message. Here msgFreq keeps its own name, unlike in MessageConfigOf.
ProductChannelData ChannelDataOf(const product::model::ProductChannel& channel) {
    ProductChannelData data;
    data.sessionType = channel.sessiontype();
    data.channelType = channel.channeltype();
    data.title = channel.title();
    data.iconUrl = channel.iconurl();
    auto message = std::make_shared<ProductMessageConfigData>();
    const auto& m = channel.message();
    message->uic = m.uic();
    message->voice = m.voice();
    message->talk = m.talk();
    message->messageOperate = m.messageoperate();
    message->voice2Text = m.voice2text();
    message->translate = m.translate();
    message->history = m.history();
    message->withdraw = m.withdraw();
    message->msgFreq = m.msgfreq();
    message->allowUserSend = m.allowusersend();
    data.msgConfigData = std::move(message);
    return data;
}

// Turns the extra values handed back with a reply into JSON text for the log. The pointer form of
// any_cast gives null for an empty any or another type instead of throwing, so such input becomes
// an empty string.
std::string ExtraText(const std::any& extra) {
    const auto* map = std::any_cast<CsdkMap<CsdkObject>>(&extra);
    if (!map) return {};
    CsdkObject object = CsdkObject::object();
    for (const auto& [name, value] : *map) object[name] = value;
    return object.dump();
}

}  // namespace

// Runs once a shared pointer owns the service, which shared_from_this() needs; the constructor
// could not do this. The connect manager is built before the lock is taken, and the context gets a
// weak pointer to the service.
void CsdkChatConnService::OnSingletonInit() {
    CsdkChatConnServiceView::Register(shared_from_this());
    auto connect = std::make_shared<CsdkChatConnectMrg>(
        std::make_shared<CsdkChatConnRealtimeContext>(weak_from_this()));
    MutexLock lock(m_mutex);
    m_csdkChatConnectMrg = std::move(connect);
}

std::shared_ptr<CsdkChatConnectMrg> CsdkChatConnService::ConnectMrg() const {
    MutexLock lock(m_mutex);
    return m_csdkChatConnectMrg;
}

// Stops the old ticker before starting the new one. On the first init previous is null and only
// the start happens; if both are the same set, its ticker is not destroyed first.
void CsdkChatConnService::SwapTickers(const std::shared_ptr<const CsdkChatConnManagers>& previous,
                                      const std::shared_ptr<const CsdkChatConnManagers>& next) {
    VORN_MAIN_THREAD_ONLY("CsdkChatConnService::SwapTickers");
    if (previous && previous->csdkChatConnTickWrapper && previous != next)
        previous->csdkChatConnTickWrapper->ConnTickerDestroy();
    if (next && next->csdkChatConnTickWrapper) next->csdkChatConnTickWrapper->ConnTickerInit();
}

void CsdkChatConnService::OnSingletonDestroy() {
    // The ticker's object goes on the main thread; elsewhere it is queued there.
    if (auto managers = Managers(); managers && managers->csdkChatConnTickWrapper) {
        // The queued lambda holds its own copy of the wrapper, so the wrapper survives until the
        // main thread has run it, even if the service and its manager set are gone by then.
        auto wrapper = managers->csdkChatConnTickWrapper;
        if (engine::Engine::IsMainThread()) {
            wrapper->ConnTickerDestroy();
        } else {
            runtime::VSLoom::QueueOnMainThread([wrapper] { wrapper->ConnTickerDestroy(); });
        }
    }
    if (m_debug.load()) {
        LogHelper::Log([this] {
            return "clientConfig: " + std::to_string(reinterpret_cast<uintptr_t>(this));
        });
    }
    // The view is cleared only if it still points at this service, so that a service registered
    // since then stays in place.
    if (CsdkChatConnServiceView::Current().get() == this)
        CsdkChatConnServiceView::Register(nullptr);
}

// The flag is copied into a configuration when InitService builds it, so calling this later does
// not change the debug switch of the current one. The HTTP log level is the same for both values
// of isDebug.
void CsdkChatConnService::SetDebug(bool isDebug) {
    m_debug = isDebug;
    auto client = AsyncHttp::HttpClient();
    client->SetLogLevel(engine::HttpLogLevel::Error);
    client->SetLogOutput(std::make_shared<CsdkHttpLoggerOut>());
}

void CsdkChatConnService::InitLocalResourceInMainThread() {
    VORN_MAIN_THREAD_ONLY("CsdkChatConnService::InitLocalResourceInMainThread");
    // Read before the lock is taken, so the mutex covers just the assignment. InitService sends
    // this id with its request, and it is empty if this method has not run.
    std::string id = VornDevicesUtils::DevicesID();
    MutexLock lock(m_mutex);
    m_devicesID = std::move(id);
}

// Accepts exactly one colon with a host before it and a port after it. "host:443" passes, while
// ":443", "host:" and "a:b:1" are refused; an IPv6 literal is refused too because of its several
// colons. ApplyProductConfig splits the address without checking it again and relies on this test.
std::optional<std::string> CsdkChatConnService::RealtimeNodeProblem(const std::string& address) {
    if (address.empty()) return "the realtime node is missing";
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 ||
        address.find(':', colon + 1) != std::string::npos)
        return "the realtime node \"" + address + "\" is not host:port";
    const std::string port = address.substr(colon + 1);
    // The length and digit checks come first so that std::stoi can neither throw nor overflow:
    // "123456" stops here, while "99999" is converted and then fails the range check. The unsigned
    // char parameter matters because std::isdigit is undefined for negative values.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return "the realtime node \"" + address + "\" is not host:port";
    const int number = std::stoi(port);
    if (number < 1 || number > 65535)
        return "the realtime node port " + port + " is outside 1-65535";
    return std::nullopt;
}

void CsdkChatConnService::InitService(const CsdkChatConnInitArgs* connInitArgs,
                                      OnInitService onInitService) {
    if (!onInitService) return;
    if (!connInitArgs) {
        onInitService(CsdkChatCode::CODE_PARAMS_INVALID, "connInitReq is null");
        return;
    }
    // Refuses a second init only after one has succeeded. After a failed init or UnInit() the call
    // goes through and replaces the configuration and the API layer.
    if (IsInit() && InnerConfig()) {
        onInitService(CsdkChatCode::CODE_PARAMS_INVALID, "CsdkChatConnService only can init once!");
        return;
    }
    const std::string& httpUrl = connInitArgs->HttpUrl();
    if (httpUrl.empty()) {
        onInitService(CsdkChatCode::CODE_PARAMS_INVALID, "CsdkChatConnService HttpUrl is empty!");
        return;
    }
    if (!StringValidUtil::IsHttpUrl(httpUrl)) {
        onInitService(CsdkChatCode::CODE_PARAMS_INVALID,
                      "CsdkChatConnService HttpUrl not url now is: " + httpUrl);
        return;
    }
    auto config = std::make_shared<CsdkChatConnInitConfig>(httpUrl, connInitArgs->ProductId,
                                                           connInitArgs->ProductKey);
    // Takes the debug flag as it is now, so SetDebug() has to come before InitService to affect
    // this configuration.
    config->SetIsSendDebug(m_debug.load());
    auto api = CsdkChatConnApiUtil::Create(config);
    api->Init(connInitArgs->ProductId, connInitArgs->ProductKey);
    {
        // Both are published before the request is sent, so InnerConfig() and Api() can return
        // objects while IsInit() is still false. They also stay in place if the request fails.
        MutexLock lock(m_mutex);
        m_innerConfig = config;
        m_api = api;
    }

    try {
        CsdkMap<CsdkObject> extra;
        extra["deviceId"] = DevicesID();
        extra["productId"] = connInitArgs->ProductId;
        // Version marks are optional; without them the request carries just the device id and the
        // product id.
        if (auto marks = CsdkStaticSetting::VersionMark())
            extra = runtime::VDictionaryUtils::Merge(extra, *marks);
        product::ProductConfigRequest request;
        LogHelper::LogTrack([&] {
            return "[1]++++++ CsdkChatConnService.InitService=>ProductConfigRequest arg:" +
                   ProtoText::ToJson(request);
        });
        // The callback holds the service, the configuration and the API layer, so all three live
        // until the reply. The reply is thus applied to the configuration it was requested with,
        // not to whatever m_innerConfig holds by then.
        auto self = shared_from_this();
        api->ApiMessageCallAsync<product::ProductConfigResponse, product::ProductConfigRequest>(
            config->httpPbApi().SysConfig(), request, extra, kInitMark,
            [self, config, api, onInitService](CsdkChatCode code, std::string msg,
                                               std::shared_ptr<product::ProductConfigResponse> resp,
                                               std::shared_ptr<product::ProductConfigRequest> req,
                                               std::any extraBack) {
                LogHelper::LogTrack([&] {
                    return "[1]------ CsdkChatConnService.InitService=>code:" + ToString(code) +
                           " | msg:" + msg + " | resp:" + (resp ? ProtoText::ToJson(*resp) : "") +
                           " | req:" + (req ? ProtoText::ToJson(*req) : "") +
                           " | extra:" + ExtraText(extraBack);
                });
                self->OnInitReply(code, msg, resp.get(), config, api, onInitService);
            },
            CsdkChatConnApiUtil::kContentType, CsdkChatConnApiUtil::kAccept);
    } catch (const std::exception& e) {
        // Reached when building or starting the request throws. The initialised flag is untouched,
        // so the caller may try again.
        onInitService(CsdkChatCode::CODE_SYSTEM_ERROR,
                      std::string("CsdkChatConnService.InitService error: ") + e.what());
    }
}

// Handles the product configuration reply. Both failure exits answer the callback and return
// before the flag, the settings or the managers change, and pending logins stay stored for a later
// successful init.
void CsdkChatConnService::OnInitReply(CsdkChatCode code, const std::string& msg,
                                      const product::ProductConfigResponse* resp,
                                      const std::shared_ptr<CsdkChatConnInitConfig>& config,
                                      const std::shared_ptr<CsdkChatConnApiUtil>& api,
                                      const OnInitService& onInitService) {
    // A success code without a response body counts as a failure too, since there would be no node
    // to read.
    if (code != CsdkChatCode::CODE_SUCCEED || !resp) {
        onInitService(CsdkChatCode::CODE_HTTP_ERROR, kInitFailure + msg);
        return;
    }
    // Checked before anything changes: a configuration the realtime side cannot use leaves
    // the service as it was.
    if (auto problem = RealtimeNodeProblem(resp->node().address())) {
        LogHelper::LogError([&] { return kInitFailure + *problem; });
        onInitService(CsdkChatCode::CODE_HTTP_ERROR, kInitFailure + *problem);
        return;
    }
    ApplyProductConfig(*resp, config, api);
    // Raised after the managers are stored, so a thread that sees IsInit() return true also finds
    // a manager set.
    m_isInit = true;
    onInitService(CsdkChatCode::CODE_SUCCEED, msg);
    // Runs after the caller's callback, which can therefore still replace the pending logins or
    // drop them with ClearPendingLogins().
    RunPendingLogins();
}

void CsdkChatConnService::ApplyProductConfig(
    const product::ProductConfigResponse& resp,
    const std::shared_ptr<CsdkChatConnInitConfig>& sharedConfig,
    const std::shared_ptr<CsdkChatConnApiUtil>& api) {
    CsdkChatConnInitConfig& config = *sharedConfig;
    const std::string& address = resp.node().address();
    const size_t colon = address.find(':');
    const std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    config.SetFirstTcpServerDomain(host);
    config.SetFirstTcpServerPort(std::stoi(port));
    config.SetFirstTcpServerUrl("tcp://" + host + ":" + port);

    // Compression needs the option block to be present and its value to be exactly 1; a reply
    // without the block leaves it off.
    const bool useGzip = resp.has_option() && resp.option().compressenabled() == 1;
    // Filled completely while it is still local and stored in the member further down, so readers
    // of SettingConnMrg() do not meet a half-built object.
    auto settings = std::make_shared<CsdkChatSettingConnMrg>(config.HttpUrl(), host, useGzip);
    auto groups = std::make_shared<CsdkChatSettingConnMrg::GroupConfigMap>();
    for (const auto& channel : resp.channels()) {
        auto message = MessageConfigOf(channel);
        // A channel with session type 0 supplies the general message settings and does not become
        // a group.
        if (channel.sessiontype() == 0) {
            settings->InitMessageConfig(message);
            continue;
        }
        // Tested before the insertion because operator[] would overwrite the earlier entry.
        // Channels of types "a", "b", "a" give two groups, with "a" taken from the first.
        if (groups->find(channel.channeltype()) != groups->end()) {
            LogHelper::LogWarning([&] {
                return "channel type " + channel.channeltype() +
                       " is listed twice in the product configuration: the first one is kept";
            });
            continue;
        }
        auto group = std::make_shared<CsdkChatGroupConfig>();
        group->sessionType = static_cast<CsdkChatConversationType>(channel.sessiontype());
        group->type = channel.channeltype();
        group->title = channel.title();
        group->iconUrl = channel.iconurl();
        group->SetCsdkChatMessageConfig(message);
        (*groups)[channel.channeltype()] = std::move(group);
    }
    settings->InitGroupConfig(groups);
    settings->InitTimeStapMap();
    CsdkChatSettingMrg::SetCsdkChatSetting(std::make_shared<CsdkChatSetting>());
    CsdkConnTool::InitDifferenceValue(resp.time());

    // The connect manager outlives a single init, so it has to be told the product id of this one.
    if (auto connect = ConnectMrg()) connect->ProductId(config.ProductId());
    // Created before the lock is taken, which keeps the locked section down to pointer moves and
    // leaves the service's getters usable during creation.
    auto managers = CsdkChatConnManagers::Create(sharedConfig, api);
    std::shared_ptr<const CsdkChatConnManagers> previous;
    {
        MutexLock lock(m_mutex);
        m_csdkChatSettingConnMrg = std::move(settings);
        // The old set is moved out rather than overwritten, so it is not destroyed under the lock
        // and its ticker can still be stopped.
        previous = std::move(m_managers);
        m_managers = managers;
    }
    // The lambda's copies keep both sets alive until SwapTickers has run on the main thread, where
    // it is required to run.
    runtime::VSLoom::QueueOnMainThread([previous, managers] { SwapTickers(previous, managers); });
}

// Takes both logins out under the lock and calls them after releasing it, so a login may use the
// service's getters or store a new pending login without blocking on the mutex.
void CsdkChatConnService::RunPendingLogins() {
    OnUserLoginCall login;
    std::optional<CsdkUserLoginReq> loginRequest;
    OnUserLoginByTokenCall tokenLogin;
    std::optional<CsdkUserTokenLoginReq> tokenRequest;
    {
        MutexLock lock(m_mutex);
        login = std::move(m_onUserLoginCall);
        loginRequest = std::move(m_csdkUserLoginReq);
        tokenLogin = std::move(m_onUserLoginByTokenCall);
        tokenRequest = std::move(m_csdkUserLoginByTokenReq);
        // Moving is not enough to empty these members: a moved-from std::function has an
        // unspecified value, and a moved-from optional still counts as filled. Without the
        // explicit clearing a login could run again at the next init.
        m_onUserLoginCall = nullptr;
        m_csdkUserLoginReq.reset();
        m_onUserLoginByTokenCall = nullptr;
        m_csdkUserLoginByTokenReq.reset();
    }
    // A login runs only if both its call and its request were stored. When both kinds are waiting,
    // the user login goes first and the token login follows.
    if (login && loginRequest) login(std::move(*loginRequest));
    if (tokenLogin && tokenRequest) tokenLogin(std::move(*tokenRequest));
}

// There is one slot for this kind of login, so a second call before the init succeeds replaces the
// first, whose call is then dropped without being run. The token login has its own slot and is not
// affected.
void CsdkChatConnService::SetPendingUserLogin(OnUserLoginCall call, CsdkUserLoginReq request) {
    MutexLock lock(m_mutex);
    m_onUserLoginCall = std::move(call);
    m_csdkUserLoginReq = std::move(request);
}

// Call and request are stored under one lock, so RunPendingLogins cannot pair a new call with an
// older request.
void CsdkChatConnService::SetPendingUserLoginByToken(OnUserLoginByTokenCall call,
                                                     CsdkUserTokenLoginReq request) {
    MutexLock lock(m_mutex);
    m_onUserLoginByTokenCall = std::move(call);
    m_csdkUserLoginByTokenReq = std::move(request);
}

// Drops both kinds of waiting login without calling them, so whoever stored them gets no answer
// from here.
void CsdkChatConnService::ClearPendingLogins() {
    MutexLock lock(m_mutex);
    m_onUserLoginCall = nullptr;
    m_csdkUserLoginReq.reset();
    m_onUserLoginByTokenCall = nullptr;
    m_csdkUserLoginByTokenReq.reset();
}

void CsdkChatConnService::FetchChannelData(FetchChannelDataDelegate call) {
    auto config = InnerConfig();
    auto api = Api();
    // The test is for a configuration, an API layer and credentials, not for the initialised flag,
    // so a fetch can be sent as soon as InitService has published them.
    if (!config || !api || !api->HasCredentials()) {
        if (call) call(CsdkChatCode::CODE_ERROR, CsdkChatConnApiUtil::kNotInitText, {});
        return;
    }
    api->ApiMessageCallAsync<product::ProductChannelListResponse,
                             product::ProductChannelListRequest>(
        config->httpPbApi().ListChannels(), {}, {}, "",
        [call = std::move(call)](CsdkChatCode code, std::string msg,
                                 std::shared_ptr<product::ProductChannelListResponse> resp,
                                 std::shared_ptr<product::ProductChannelListRequest>, std::any) {
            // A missing response gives an empty list, and the code is passed on unchanged. The
            // receiver has to look at the code to tell a failure from a product without channels.
            std::vector<ProductChannelData> list;
            if (resp)
                for (const auto& channel : resp->list()) list.push_back(ChannelDataOf(channel));
            if (call) call(code, std::move(msg), std::move(list));
        },
        CsdkChatConnApiUtil::kContentType, CsdkChatConnApiUtil::kAccept);
}

// Copies the report into a protobuf request before sending, so the caller's object need not
// outlive this call. The same conditions as in FetchChannelData apply, and without a callback the
// report is still sent.
void CsdkChatConnService::LogReportRequestData(const ReportLogReq& resReportLogReq,
                                               ReportLogResponse reportLogResponse) {
    auto config = InnerConfig();
    auto api = Api();
    if (!config || !api || !api->HasCredentials()) {
        if (reportLogResponse)
            reportLogResponse(CsdkChatCode::CODE_ERROR, CsdkChatConnApiUtil::kNotInitText);
        return;
    }
    logtracer::LogReportRequest request;
    request.set_device_id(resReportLogReq.DeviceID);
    for (const auto& item : resReportLogReq.ItemStructs) {
        auto* entry = request.add_items();
        entry->set_account_id(item.AccountID);
        entry->set_content(item.Content);
        entry->set_log_type(item.LOGType);
        // The level crosses over by its number, so the SDK's level enum and the protocol's
        // LogLevel have to keep matching values.
        entry->set_level(static_cast<logtracer::LogLevel>(static_cast<int>(item.Level)));
        entry->set_timestamp(item.Timestamp);
    }
    api->ApiMessageCallAsync_ReportLog<logtracer::LogReportResponse, logtracer::LogReportRequest>(
        config->httpPbApi().ReportLogToServer(), std::move(request), {}, "",
        [call = std::move(reportLogResponse)](
            CsdkChatCode code, std::string msg, std::shared_ptr<logtracer::LogReportResponse>,
            std::shared_ptr<logtracer::LogReportRequest>, std::any) {
            // The response body is not read; the code and the message are the whole answer.
            if (call) call(code, std::move(msg));
        },
        CsdkChatConnApiUtil::kContentType, CsdkChatConnApiUtil::kAccept);
}

// Lowering the flag lets InitService pass its only-once check again. The old managers and their
// ticker keep working until the next successful init replaces them.
void CsdkChatConnService::UnInit() {
    m_isInit = false;
}

// The copied pointer keeps the configuration alive for the caller after a later init replaces it.
// It is the live object, not a snapshot: the node address is filled in when the reply arrives.
std::shared_ptr<CsdkChatConnInitConfig> CsdkChatConnService::InnerConfig() const {
    MutexLock lock(m_mutex);
    return m_innerConfig;
}

std::shared_ptr<CsdkChatConnApiUtil> CsdkChatConnService::Api() const {
    MutexLock lock(m_mutex);
    return m_api;
}

// Distinguishes a missing configuration, given as nullopt, from a configuration whose product id
// is empty.
std::optional<std::string> CsdkChatConnService::ProductId() const {
    auto config = InnerConfig();
    if (!config) return std::nullopt;
    return config->ProductId();
}

// Null until a product configuration has been accepted, so callers have to check it even when
// InnerConfig() returns an object.
std::shared_ptr<CsdkChatSettingConnMrg> CsdkChatConnService::SettingConnMrg() const {
    MutexLock lock(m_mutex);
    return m_csdkChatSettingConnMrg;
}

std::shared_ptr<const CsdkChatConnManagers> CsdkChatConnService::Managers() const {
    MutexLock lock(m_mutex);
    return m_managers;
}

// Returned by value, because a reference would be read after the lock is released.
std::string CsdkChatConnService::DevicesID() const {
    MutexLock lock(m_mutex);
    return m_devicesID;
}

// Takes m_mutex through Managers(), as roleId() does. Since logging reads the service through
// these methods, code in this class must not log while it holds the mutex.
bool CsdkChatConnService::hasAuthMrg() const {
    auto managers = Managers();
    return managers && managers->HasAuthMrg();
}

// nullopt if there is no manager set; otherwise the answer is whatever the set reports.
std::optional<std::string> CsdkChatConnService::roleId() const {
    auto managers = Managers();
    return managers ? managers->RoleId() : std::nullopt;
}

}  // namespace vorn::chat
