/*
 * Turns one platform result (kind, numeric code, text) into a call of the callback slot for that
 * kind. Dispatch first checks the message of kinds that carry JSON and then picks the slot; a
 * message that does not pass goes to DispatchFailure, which reports the code Failed with the raw
 * text instead. Payments are answered through PendingPayments, and a successful login or switch
 * first updates the user record in SDKBase, which later failed switches hand out again. Both entry
 * points belong to the main thread and close with one log line.
 */
#include "platform/sdk/PlatformCallbackDispatch.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "platform/sdk/PendingPayments.h"
#include "platform/sdk/SDKBase.h"
#include "platform/sdk/UDebug.h"
#include "platform/sdk/VornUSDKCallback.h"
#include "runtime/encoding/SecretMask.h"

namespace vorn::platform {
namespace {
using Json = nlohmann::json;
using CB = VornUSDKCallback;

void End(FunctionType kind, EPcsdkErrorCode code, const std::string& msg) {
    UDebug::Log(std::string("End:") + FunctionTypeName(kind) +
                "=======code:" + EPcsdkErrorCodeName(code) + "==============msg:" + msg);
}

// Kinds whose message is read as JSON (those with success code 0 only for the first three).
bool ReadsJson(FunctionType kind, int code) {
    // The first three may carry plain text when they fail, so that text is passed on unparsed. The
    // second group is parsed whatever the code: a Share result with plain text goes to
    // DispatchFailure even when its own code was already an error.
    switch (kind) {
        case FunctionType::Login:
        case FunctionType::Switch:
        case FunctionType::Pay:
            return code == 0;
        case FunctionType::GetOAID:
        case FunctionType::Share:
        case FunctionType::OpenInnerBrowser:
        case FunctionType::GetAppsflyerOneLinkUrl:
        case FunctionType::CpKickOffCallBackWith:
        case FunctionType::Exit:
            return true;
        default:
            return false;
    }
}

// The members a kind reads from its JSON message; each must be a string, a number, a boolean
// or absent.
std::vector<const char*> MembersRead(FunctionType kind) {
    // Keep this in step with the Text calls in Dispatch: a member read there but not listed here
    // would turn into an empty string instead of a reported failure. Pay's "cpOrder" is not listed
    // because PendingPayments reads it itself and falls back to the oldest payment.
    switch (kind) {
        case FunctionType::Login:
        case FunctionType::Switch:
            return {"isFristLogin", "token", "userName", "uid"};
        case FunctionType::Pay:
            return {"orderId"};
        case FunctionType::GetOAID:
            return {"oaid"};
        case FunctionType::Share:
            return {"shareType"};
        case FunctionType::GetAppsflyerOneLinkUrl:
            return {"url"};
        case FunctionType::OpenInnerBrowser:
        case FunctionType::CpKickOffCallBackWith:
        case FunctionType::Exit:
            return {"msg"};
        default:
            return {};
    }
}

// A member MembersRead has let through.
std::string Text(const Json& j, const char* name) {
    return MemberText(j, name).value_or("");
}

// Reads a login or switch success into the kept user record, all fields or none.
bool ReadUser(const Json& j) {
    std::string first = Text(j, "isFristLogin");
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 can become as plain char.
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Tested before the record is touched, so a refused result leaves the previous user in place.
    // "True" passes after lowering; "1" and an empty text do not.
    if (first != "true" && first != "false") return false;
    // The first three values are all strings, so swapping them would still compile. The record is
    // then overwritten through the existing pointer, and whoever holds that same pointer sees the
    // new user.
    UserInfo user{Text(j, "token"), Text(j, "userName"), Text(j, "uid"), first == "true"};
    *SDKBase::userInfo = std::move(user);
    return true;
}

}  // namespace

void PlatformCallbackDispatch::Dispatch(FunctionType kind, int rawCode, const std::string& msg) {
    VORN_MAIN_THREAD_ONLY("PlatformCallbackDispatch::Dispatch");
    // Slots receive the typed code, while the tests for success and for attribution events below
    // go by the raw number.
    auto code = static_cast<EPcsdkErrorCode>(rawCode);
    // Stays null for kinds and codes that ReadsJson turns down, so their branches must pass msg on
    // and not call Text.
    Json j;
    if (ReadsJson(kind, rawCode)) {
        auto parsed = ParseResultObject(msg);
        if (!parsed) {
            engine::Debug::LogError(std::string("Platform result ") + FunctionTypeName(kind) +
                                    " carries a message that is not a JSON object of at most " +
                                    std::to_string(kMaxResultDepth) +
                                    " levels: " + runtime::SecretMask::Scrub(msg));
            // The requester still gets an answer. A Pay success whose message is plain text, for
            // example, answers the oldest pending payment with Failed. The return skips End below
            // because DispatchFailure has already logged the result.
            DispatchFailure(kind, msg);
            return;
        }
        j = std::move(*parsed);
        // Checked before the switch, so no slot runs and no user field changes on a partly
        // readable message. For GetOAID, {"oaid":[1]} is refused here.
        for (const char* name : MembersRead(kind)) {
            if (MemberText(j, name)) continue;
            engine::Debug::LogError(std::string("Platform result ") + FunctionTypeName(kind) +
                                    " has an object or array as its " + name);
            // The message did parse, so a Pay result refused for its orderId can still find its
            // own payment by "cpOrder".
            DispatchFailure(kind, msg);
            return;
        }
    }
    switch (kind) {
        case FunctionType::Init:
            CB::Invoke(CB::OnInitCallBack, code, msg);
            break;
        case FunctionType::Login:
        case FunctionType::Switch: {
            // Login and switch share one slot; this flag is how the receiver tells them apart.
            bool isSwitch = kind == FunctionType::Switch;
            if (rawCode == 0) {
                if (!ReadUser(j)) {
                    engine::Debug::LogError(std::string("Platform result ") +
                                            FunctionTypeName(kind) +
                                            " has an isFristLogin that is neither true nor false");
                    // The user record is unchanged here, so a refused switch reports the user from
                    // before it, and a refused login reports null.
                    DispatchFailure(kind, msg);
                    return;
                }
                CB::Invoke(CB::OnLoginStateCallBack, code, SDKBase::userInfo, msg, isSwitch);
            } else {
                // A failed switch hands out the record as it stood, since the earlier user was not
                // replaced; a failed login hands out null.
                CB::Invoke(CB::OnLoginStateCallBack, code, isSwitch ? SDKBase::userInfo : nullptr,
                           msg, isSwitch);
            }
            break;
        }
        case FunctionType::Pay: {
            // Remains null unless the code is 0, so payment callbacks must expect a null order.
            std::shared_ptr<VornUPaymentOrder> order;
            if (rawCode == 0)
                order = std::make_shared<VornUPaymentOrder>(VornUPaymentOrder{Text(j, "orderId")});
            // The whole message goes along because Answer looks for "cpOrder" in it, for failed
            // payments too.
            PendingPayments::Answer(code, order, msg);
            break;
        }
        case FunctionType::Logout:
            CB::Invoke(CB::OnLogoutCallBack, code, msg);
            break;
        case FunctionType::ShowUserCenter:
            CB::Invoke(CB::OnShowUserCenterCallBack, code, msg);
            break;
        case FunctionType::GetGaid:
            CB::Invoke(CB::OnGetGaidCallBack, code, msg);
            break;
        case FunctionType::GetOAID:
            // Only the member is passed, not the JSON around it: {"oaid":"ab12"} reaches the slot
            // as ab12. Share, OpenInnerBrowser, GetAppsflyerOneLinkUrl, CpKickOffCallBackWith and
            // Exit work the same way.
            CB::Invoke(CB::OnGetOAIDCallBack, code, Text(j, "oaid"));
            break;
        case FunctionType::Share:
            CB::Invoke(CB::OnShareCallBack, code, Text(j, "shareType"));
            break;
        case FunctionType::OpenInnerBrowser:
            CB::Invoke(CB::OpenInnerBrowserCallBack, code, Text(j, "msg"));
            break;
        case FunctionType::ShowAdBanner:
            CB::Invoke(CB::OnShowAdBannerCallBack, code, msg);
            break;
        case FunctionType::ShowAdInterstialBanner:
            CB::Invoke(CB::OnShowAdInterstialBannerCallBack, code, msg);
            break;
        case FunctionType::ShowAdVideo:
            CB::Invoke(CB::OnShowAdVideoSdkCallBack, code, msg);
            break;
        case FunctionType::GetGoogleSkuDetails:
            CB::Invoke(CB::OnGetGoogleSkuDetailsCallBack, code, msg);
            break;
        case FunctionType::GetAppSetId:
            CB::Invoke(CB::OnGetAppSetIdCallBack, code, msg);
            break;
        case FunctionType::GetAppsflyerOneLinkUrl:
            CB::Invoke(CB::OnGetAppsflyerOneLinkUrlCallBack, code, Text(j, "url"));
            break;
        case FunctionType::CpKickOffCallBackWith:
            CB::Invoke(CB::OnCpKickOffCallBack, code, Text(j, "msg"));
            break;
        case FunctionType::AccountCancel:
            CB::Invoke(CB::OnAccountCancelCallBack, code, msg);
            break;
        case FunctionType::AgreeProtocol:
            CB::Invoke(CB::OnProtocolAgreeCallBack, code, msg);
            break;
        case FunctionType::AccountUnCanncel:
            CB::Invoke(CB::OnAccountUnCanncelCallBack, code, msg);
            break;
        case FunctionType::Exit:
            CB::Invoke(CB::OnExitCallBack, code, Text(j, "msg"));
            break;
        // Here the code selects an event and does not mean success or failure. Code -1 calls the
        // slot with -1 and "onConversionDataSuccess".
        case FunctionType::setProxyAppsFlyerConversionListener: {
            const char* name = nullptr;
            switch (rawCode) {
                case -4:
                    name = "onAttributionFailure";
                    break;
                case -3:
                    name = "onAppOpenAttribution";
                    break;
                case -2:
                    name = "onConversionDataFail";
                    break;
                case -1:
                    name = "onConversionDataSuccess";
                    break;
                default:
                    break;
            }
            // A code outside -4 to -1, 0 included, calls no slot and only reaches the log line.
            if (name) CB::Invoke(CB::OnAppsFlyerConversionCallBack, rawCode, name, msg);
            break;
        }
        case FunctionType::OpenInnerBrowserNew:
            CB::Invoke(CB::OnOpenInnerBrowserNewCallBack, code, msg);
            break;
        default:
            break;  // kinds of other platforms: no slot here
    }
    // Reached by kinds without a slot as well, so their results still leave a trace.
    End(kind, code, msg);
}

// Takes no code, so whatever number the platform sent is replaced by Failed. It neither parses the
// message nor changes the user record. A new kind with a slot needs a case here as well as in
// Dispatch, or its unreadable results would only be logged.
void PlatformCallbackDispatch::DispatchFailure(FunctionType kind, const std::string& msg) {
    VORN_MAIN_THREAD_ONLY("PlatformCallbackDispatch::DispatchFailure");
    const auto failed = EPcsdkErrorCode::Failed;
    switch (kind) {
        case FunctionType::Login:
            // Null user and false, the same arguments a failed login gets in Dispatch.
            CB::Invoke(CB::OnLoginStateCallBack, failed, nullptr, msg, false);
            break;
        case FunctionType::Switch:
            CB::Invoke(CB::OnLoginStateCallBack, failed, SDKBase::userInfo, msg, true);
            break;
        case FunctionType::Pay:
            // No order is built, but Answer still takes one payment off the queue, so the payment
            // is not left waiting.
            PendingPayments::Answer(failed, nullptr, msg);
            break;
        case FunctionType::Init:
            CB::Invoke(CB::OnInitCallBack, failed, msg);
            break;
        case FunctionType::Logout:
            CB::Invoke(CB::OnLogoutCallBack, failed, msg);
            break;
        case FunctionType::ShowUserCenter:
            CB::Invoke(CB::OnShowUserCenterCallBack, failed, msg);
            break;
        case FunctionType::GetGaid:
            CB::Invoke(CB::OnGetGaidCallBack, failed, msg);
            break;
        case FunctionType::GetOAID:
            // Receives the raw message where Dispatch passes the bare oaid, so a receiver has to
            // look at the code before using the text. The other kinds that unpack a member differ
            // in the same way.
            CB::Invoke(CB::OnGetOAIDCallBack, failed, msg);
            break;
        case FunctionType::Share:
            CB::Invoke(CB::OnShareCallBack, failed, msg);
            break;
        case FunctionType::OpenInnerBrowser:
            CB::Invoke(CB::OpenInnerBrowserCallBack, failed, msg);
            break;
        case FunctionType::ShowAdBanner:
            CB::Invoke(CB::OnShowAdBannerCallBack, failed, msg);
            break;
        case FunctionType::ShowAdInterstialBanner:
            CB::Invoke(CB::OnShowAdInterstialBannerCallBack, failed, msg);
            break;
        case FunctionType::ShowAdVideo:
            CB::Invoke(CB::OnShowAdVideoSdkCallBack, failed, msg);
            break;
        case FunctionType::GetGoogleSkuDetails:
            CB::Invoke(CB::OnGetGoogleSkuDetailsCallBack, failed, msg);
            break;
        case FunctionType::GetAppSetId:
            CB::Invoke(CB::OnGetAppSetIdCallBack, failed, msg);
            break;
        case FunctionType::GetAppsflyerOneLinkUrl:
            CB::Invoke(CB::OnGetAppsflyerOneLinkUrlCallBack, failed, msg);
            break;
        case FunctionType::CpKickOffCallBackWith:
            CB::Invoke(CB::OnCpKickOffCallBack, failed, msg);
            break;
        case FunctionType::AccountCancel:
            CB::Invoke(CB::OnAccountCancelCallBack, failed, msg);
            break;
        case FunctionType::AgreeProtocol:
            CB::Invoke(CB::OnProtocolAgreeCallBack, failed, msg);
            break;
        case FunctionType::AccountUnCanncel:
            CB::Invoke(CB::OnAccountUnCanncelCallBack, failed, msg);
            break;
        case FunctionType::Exit:
            CB::Invoke(CB::OnExitCallBack, failed, msg);
            break;
        case FunctionType::OpenInnerBrowserNew:
            CB::Invoke(CB::OnOpenInnerBrowserNewCallBack, failed, msg);
            break;
        default:
            break;  // attribution codes -4..-1 name events, so no failure is made up there
    }
    // Logs Failed even when the platform sent 0, as with a login whose message could not be read.
    End(kind, failed, msg);
}

}  // namespace vorn::platform
