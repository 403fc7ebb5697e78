/*
 * Turns SDK result codes and market events into the spelling of their enumerators. Both functions
 * are switches that return from inside each case, so the line after the switch is reached only by
 * a value that is no enumerator. There they part ways: a result code becomes its decimal number, a
 * market event an empty text.
 */
#include "platform/sdk/SdkEnums.h"

namespace vorn::platform {

std::string EPcsdkErrorCodeName(EPcsdkErrorCode code) {
    switch (code) {
        case EPcsdkErrorCode::Success:
            return "Success";
        case EPcsdkErrorCode::Failed:
            return "Failed";
        case EPcsdkErrorCode::Cancel:
            return "Cancel";
        case EPcsdkErrorCode::QuitGame:
            return "QuitGame";
        case EPcsdkErrorCode::click:
            return "click";
        case EPcsdkErrorCode::close:
            return "close";
        case EPcsdkErrorCode::AntiAddiction:
            return "AntiAddiction";
        case EPcsdkErrorCode::CancelAcccount:
            return "CancelAcccount";
        case EPcsdkErrorCode::ConnectError:
            return "ConnectError";
    }
    // An enum class over int can hold any int, so an unlisted code gets here intact: 7 gives "7"
    // and -9 gives "-9".
    return std::to_string(static_cast<int>(code));
}

// The result points at a string literal: it stays valid for the whole run and must not be freed.
const char* MARKET_EVENTName(MARKET_EVENT event) {
    switch (event) {
        case MARKET_EVENT::MARKET_ALL:
            return "MARKET_ALL";
        case MARKET_EVENT::MARKET_REGISTER_SUCCESS:
            return "MARKET_REGISTER_SUCCESS";
        case MARKET_EVENT::MARKET_LOGIN_SUCCESS:
            return "MARKET_LOGIN_SUCCESS";
        case MARKET_EVENT::MARKET_LOGIN_FAILED:
            return "MARKET_LOGIN_FAILED";
        case MARKET_EVENT::MARKET_LOGIN_CANCEL:
            return "MARKET_LOGIN_CANCEL";
        case MARKET_EVENT::MARKET_LOGOUT_SUCCESS:
            return "MARKET_LOGOUT_SUCCESS";
        case MARKET_EVENT::MARKET_PAY_SUCCESS:
            return "MARKET_PAY_SUCCESS";
        case MARKET_EVENT::MARKET_PAY_FAILED:
            return "MARKET_PAY_FAILED";
        case MARKET_EVENT::MARKET_PAY_CANCEL:
            return "MARKET_PAY_CANCEL";
        case MARKET_EVENT::MARKET_BEFORE_PAY:
            return "MARKET_BEFORE_PAY";
    }
    // An unlisted value such as 10 gives "", not null, so the result can be used as a C string
    // without a check.
    return "";
}

}  // namespace vorn::platform
