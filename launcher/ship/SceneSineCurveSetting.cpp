/*
 * Lets other code find the scene's wave list through a static weak pointer, which Awake sets and
 * which does not keep the component alive.
 */
#include "launcher/ship/SceneSineCurveSetting.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::launcher {

std::shared_ptr<SceneSineCurveSetting> SceneSineCurveSetting::Inst() {
    VORN_MAIN_THREAD_ONLY("SceneSineCurveSetting::Inst");
    auto inst = inst_.lock();
    return engine::Alive(inst) ? inst : nullptr;
}

SineCurveInfo* SceneSineCurveSetting::GetSineCurveInfo(GShipType shipType) {
    VORN_MAIN_THREAD_ONLY("SceneSineCurveSetting::GetSineCurveInfo");
    for (auto& info : SineCurveInfos)
        if (info.shipType == shipType) return &info;
    return nullptr;
}

void SceneSineCurveSetting::Awake() {
    inst_ = std::static_pointer_cast<SceneSineCurveSetting>(shared_from_this());
}

void SceneSineCurveSetting::OnDestroy() {
    // When a newer setting has already woken, destroying the older one must leave the newer
    // registration in place.
    if (inst_.lock().get() == this) inst_.reset();
}

}  // namespace vorn::launcher
