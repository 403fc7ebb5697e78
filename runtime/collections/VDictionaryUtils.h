#pragma once

#include <memory>

namespace vorn::runtime {

// Merging of text-keyed maps. Map is any map that iterates (key, value) pairs and whose
// operator[] appends a new key at its end, such as an insertion-ordered JSON object; with
// such a map the result lists dist's keys in order, then source's new keys.
class VDictionaryUtils {
public:
    // A missing or empty side hands back the other one itself (not a copy); otherwise a new
    // map where a shared key takes source's value. Neither argument is changed.
    template <class Map>
    static std::shared_ptr<Map> Merge(const std::shared_ptr<Map>& dist,
                                      const std::shared_ptr<Map>& source) {
        if (!dist) return source;
        if (!source) return dist;
        if (dist->empty()) return source;
        if (source->empty()) return dist;
        return std::make_shared<Map>(MergeInto(*dist, *source));
    }

    template <class Map>
    static Map Merge(const Map& dist, const Map& source) {
        if (dist.empty()) return source;
        if (source.empty()) return dist;
        return MergeInto(dist, source);
    }

private:
    template <class Map>
    static Map MergeInto(const Map& dist, const Map& source) {
        Map merged;
        for (const auto& [key, value] : dist) merged[key] = value;
        for (const auto& [key, value] : source) merged[key] = value;
        return merged;
    }
};

}  // namespace vorn::runtime
