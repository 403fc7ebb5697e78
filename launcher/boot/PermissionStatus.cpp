/*
 * Turns a PermissionStatus into its fixed spelling; a number outside the three enumerators falls
 * past the switch and reads as "NotRequested".
 */
#include "launcher/boot/PermissionStatus.h"

namespace vorn::launcher {

const char* PermissionStatusName(PermissionStatus status) {
    switch (status) {
        case PermissionStatus::NotRequested:
            return "NotRequested";
        case PermissionStatus::Granted:
            return "Granted";
        case PermissionStatus::Denied:
            return "Denied";
    }
    return "NotRequested";
}

}  // namespace vorn::launcher
