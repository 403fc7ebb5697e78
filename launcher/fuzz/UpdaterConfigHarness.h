#pragma once

// The remote launcher configuration under arbitrary text: nothing escapes as an exception, a
// failure says why, and every package it lets through has a name that is safe for a folder
// (the others are named as refused). Used by the fuzz target and, over the committed corpus,
// by an ordinary test.

#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include "engine/assets/ContentNames.h"
#include "launcher/config/UpdaterConfig.h"

namespace vorn::launcher::fuzz {

inline std::string RunUpdaterConfigHarness(std::span<const uint8_t> bytes) {
    using engine::assets::ContentNames;
    try {
        auto parsed = UpdaterConfig::Parse(
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!parsed) return parsed.message().empty() ? "failure without a reason" : "";
        for (const auto& name : parsed->refused)
            if (ContentNames::IsSafeName(name)) return "a safe name refused: " + name;
        if (!parsed->config) return parsed->refused.empty() ? "" : "refused without a document";
        for (const auto* list : {&parsed->config->Packages, &parsed->config->Extern}) {
            if (!*list) continue;
            for (const auto& package : **list)
                if (!ContentNames::IsSafeName(package.PackageName))
                    return "an unsafe package name let through: " + package.PackageName;
        }
        return {};
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

}  // namespace vorn::launcher::fuzz
