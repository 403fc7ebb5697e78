/*
 * Turns a connection type into a fixed name and the engine's reachability into a connection type,
 * with Unknown as the answer for values neither switch lists.
 */
#include "launcher/network/NetworkType.h"

namespace vorn::launcher {

const char* NetworkTypeName(NetworkType type) {
    switch (type) {
        case NetworkType::None:
            return "None";
        case NetworkType::WiFi:
            return "WiFi";
        case NetworkType::Cellular:
            return "Cellular";
        case NetworkType::Unknown:
            return "Unknown";
    }
    // Reached only by a value outside the enumerators, such as a number cast to NetworkType.
    return "Unknown";
}

NetworkType NetworkTypeOf(engine::NetworkReachability reachability) {
    switch (reachability) {
        case engine::NetworkReachability::NotReachable:
            return NetworkType::None;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return NetworkType::Cellular;
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return NetworkType::WiFi;
    }
    return NetworkType::Unknown;
}

}  // namespace vorn::launcher
