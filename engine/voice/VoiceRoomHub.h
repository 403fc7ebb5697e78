#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorn::engine::voice {

// The voice service's real-time rooms: who is in which room. The local player joins through
// the service; tests add the other members themselves.
class VoiceRoomHub {
public:
    void Join(const std::string& roomId, const std::string& member) {
        rooms_[roomId].insert(member);
    }
    void Leave(const std::string& roomId, const std::string& member) {
        auto it = rooms_.find(roomId);
        if (it == rooms_.end()) return;
        it->second.erase(member);
        if (it->second.empty()) rooms_.erase(it);
    }
    std::vector<std::string> Members(const std::string& roomId) const {
        auto it = rooms_.find(roomId);
        return it == rooms_.end() ? std::vector<std::string>{}
                                  : std::vector<std::string>(it->second.begin(), it->second.end());
    }

private:
    std::map<std::string, std::set<std::string>> rooms_;
};

}  // namespace vorn::engine::voice
