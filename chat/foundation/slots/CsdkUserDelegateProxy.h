/*
 * Keeps callbacks in static slots and passes user events and request answers on to them. Events go
 * through watcher lists: Add and Remove edit the list, and Notify queues a call to the watchers
 * present at delivery. Requests go through result slots: Bind stores the callback and returns a
 * ticket, and whoever finishes the request hands that ticket back with the answer. The slots are
 * static and shared by the whole process, so whatever a watcher captures must stay valid until it
 * is removed.
 */
#pragma once

#include <memory>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"

namespace vorn::chat {

// Callbacks of login state, sign-up and auth-code requests.
class CsdkUserDelegateProxy {
public:
    using ChatUserStatusChange = Delegate<CsdkChatUserStatus>;
    using AuthCodeExpiredChange = Delegate<CsdkChatCode, std::string>;
    using UserCustomEventProxy =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<UserCustomEventData>>;
    using OnCsdkSignUp = Delegate<CsdkChatCode, std::string>;
    // code, msg, authCode, uid
    using OnRequestAuthToken = Delegate<CsdkChatCode, std::string, std::string, std::string>;
    // code, msg, uid, token
    using OnCsdkSignUpByToken = Delegate<CsdkChatCode, std::string, std::string, std::string>;
    // The user module's sign-out callback; no slot.
    using OnSignOut = Delegate<CsdkChatCode, std::string>;

    using SignUpSlot = CsdkResultSlot<CsdkChatCode, std::string>;
    using AuthTokenSlot = CsdkResultSlot<CsdkChatCode, std::string, std::string, std::string>;

    // An empty callback is ignored. Adding an equal one twice makes it run twice per event, so
    // each Add needs its own Remove.
    static void AuthCodeExpiredChangeAdd(AuthCodeExpiredChange callback) {
        _onAuthCodeExpiredChange.Add(std::move(callback));
    }
    // Needs a delegate equal to the one added and takes out one occurrence, the latest. A delivery
    // already running keeps the list it read, so a watcher removed during it may still be called.
    static void AuthCodeExpiredChangeRemove(const AuthCodeExpiredChange& callback) {
        _onAuthCodeExpiredChange.Remove(callback);
    }
    // Returns before any watcher runs. The list is read when the queued delivery runs, so a
    // watcher added in between is called and one removed in between is not.
    static void AuthCodeExpiredNotify(CsdkChatCode code, std::string msg) {
        _onAuthCodeExpiredChange.Fire(code, std::move(msg));
    }

    static void ChatUserStatusChangeAdd(ChatUserStatusChange callback) {
        _onChatUserStatusChange.Add(std::move(callback));
    }
    static void ChatUserStatusChangeRemove(const ChatUserStatusChange& callback) {
        _onChatUserStatusChange.Remove(callback);
    }
    // The status is captured here, so two quick changes arrive as two deliveries with their own
    // values, not as the latest value twice.
    static void ChatUserStatusChangeNotify(CsdkChatUserStatus status) {
        _onChatUserStatusChange.Fire(status);
    }

    static void UserCustomEventProxyAdd(UserCustomEventProxy callback) {
        _onUserCustomEventProxy.Add(std::move(callback));
    }
    static void UserCustomEventProxyemove(const UserCustomEventProxy& callback) {
        _onUserCustomEventProxy.Remove(callback);
    }
    // Watchers get copies of the same shared pointer, so a change one of them makes to the data is
    // seen by those called after it.
    static void UserCustomEventProxyNotify(CsdkChatCode code, std::string msg,
                                           std::shared_ptr<UserCustomEventData> data) {
        _onUserCustomEventProxy.Fire(code, std::move(msg), std::move(data));
    }

    // Keep the returned ticket with the request: both NotifySingeUp and AnswerSingeUpNow need it
    // to answer.
    static SignUpSlot::Ticket BindCsdkSingeUp(OnCsdkSignUp callback) {
        return _onCsdkSignUp.Bind(std::move(callback));
    }
    static void NotifySingeUp(const SignUpSlot::Ticket& request, CsdkChatCode code,
                              std::string msg) {
        _onCsdkSignUp.Fire(request, code, std::move(msg));
    }

    // The same answers at once on the main thread (queued from any other): for an answer
    // that must reach the game before the slots are cleaned, as at uninit.
    static void AnswerSingeUpNow(const SignUpSlot::Ticket& request, CsdkChatCode code,
                                 std::string msg) {
        _onCsdkSignUp.Invoke(request, code, std::move(msg));
    }
    // The caller has only a code and a message here; the uid and token places are filled in
    // because the callback type takes four arguments.
    static void AnswerSingeUpByTokenNow(const AuthTokenSlot::Ticket& request, CsdkChatCode code,
                                        std::string msg) {
        _onCsdkSignUpByToken.Invoke(request, code, std::move(msg), "", "");
    }

    // This ticket has the same type as the one from BindCsdkSingeUpByToken, so the compiler does
    // not notice if the two are mixed up.
    static AuthTokenSlot::Ticket BindRequestAuthCode(OnRequestAuthToken callback) {
        return _onRequestAuthToken.Bind(std::move(callback));
    }
    // The order is authCode, then uid, while NotifySingeUpByToken passes uid before token. They
    // are all plain strings, so a swap still compiles.
    static void NotifyRequestAuthToken(const AuthTokenSlot::Ticket& request, CsdkChatCode code,
                                       std::string msg, std::string authCode, std::string uid) {
        _onRequestAuthToken.Fire(request, code, std::move(msg), std::move(authCode),
                                 std::move(uid));
    }

    static AuthTokenSlot::Ticket BindCsdkSingeUpByToken(OnCsdkSignUpByToken callback) {
        return _onCsdkSignUpByToken.Bind(std::move(callback));
    }
    static void NotifySingeUpByToken(const AuthTokenSlot::Ticket& request, CsdkChatCode code,
                                     std::string msg, std::string uid, std::string token) {
        _onCsdkSignUpByToken.Fire(request, code, std::move(msg), std::move(uid), std::move(token));
    }

    // Empties the login-status watchers and the sign-up slot; the rest stay.
    static void CleanDelegate() {
        // A status delivery still queued at this point finds no list when it runs and calls
        // nobody.
        _onChatUserStatusChange.Clean();
        _onCsdkSignUp.Clean();
    }

private:
    static inline CsdkWatcherSlot<CsdkChatCode, std::string> _onAuthCodeExpiredChange;
    static inline CsdkWatcherSlot<CsdkChatUserStatus> _onChatUserStatusChange;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string, std::shared_ptr<UserCustomEventData>>
        _onUserCustomEventProxy;
    static inline SignUpSlot _onCsdkSignUp;
    static inline AuthTokenSlot _onRequestAuthToken;
    static inline AuthTokenSlot _onCsdkSignUpByToken;
};

}  // namespace vorn::chat
