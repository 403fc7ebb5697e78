#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/Transform.h"
#include "engine/core/Vectors.h"
#include "engine/ui/PointerEvents.h"
#include "launcher/ship/LaunchShipData.h"
#include "launcher/ship/SceneSineCurveSetting.h"

namespace vorn::launcher {

// The camera parameters of the ship shown, from its record.
struct SmoothFollowParam {
    float CurDistance = 0, MaxDistance = 0, MinDistance = 0, Height = 0, Factor = 0;
    engine::Vector3 Position, Euler;
};

// The ship showcase's camera: it rests in the ship's set-up pose until the player touches the
// screen, then one finger orbits it round the ship (a whole screen width turns it 150
// degrees) and glides on after release, two fingers zoom between the ship's distance limits,
// and the pitch stays within limits that depend on the distance; the ship bobs and rolls on
// the wave of its type. It holds its camera, target and ship weakly: once one of them is
// destroyed (the ship scene goes before the loading screen) a frame does nothing.
// One per loading screen; main thread only.
class LaunchShipViewCtrl {
public:
    explicit LaunchShipViewCtrl(const std::shared_ptr<engine::Camera>& camera);
    virtual ~LaunchShipViewCtrl() = default;

    // Shows the ship: a ship without a record is logged and keeps the camera still until a
    // ship with one is chosen.
    void Init(const std::shared_ptr<engine::Transform>& ship, const std::string& shipId,
              bool forceInit);
    // One frame of input, camera and wave.
    void Update();

    // 1 at or inside the initial distance, falling to 0 at the largest distance (0 when the
    // smallest and largest distances are the same).
    float CameraDistancePercent() const;
    // Whether one of the first two touches is over the UI.
    bool CheckOverUI();
    static bool isEnlarge(const engine::Vector2& oP1, const engine::Vector2& oP2,
                          const engine::Vector2& nP1, const engine::Vector2& nP2);
    float ZoomFactor() const { return ZoomFactor_; }

    // Read by tests and derived controllers.
    float distance() const { return mDistance; }
    float minAngle() const { return m_MinAngle; }
    float minMinAngle() const { return m_MinMinAngle; }
    float minMaxAngle() const { return m_MinMaxAngle; }
    float maxAngle() const { return m_MaxAngle; }
    bool firstInit() const { return bFirstInit; }
    const engine::Vector2& lastMoveLength() const { return lastMoveLen; }
    const SmoothFollowParam& param() const { return mParam; }
    std::shared_ptr<engine::Transform> target() const { return Live(mTargetTrans); }
    std::shared_ptr<engine::Transform> virtualCamera() const { return Live(virtualTrans); }

protected:
    // One frame of camera motion from a finger move (pixels) and a zoom step.
    virtual void UpdateCamera(const engine::Vector2& move, float zoom);

private:
    static std::shared_ptr<engine::Transform> Live(const std::weak_ptr<engine::Transform>& t);
    void SetupCamera(bool forceInit);
    float PitchLimit(float d) const;
    void ChooseWave();
    engine::Vector2 TouchMovement();
    float PinchStep();
    void WaveStep();
    static float DeltaTime();

    std::weak_ptr<engine::Camera> mCamera;
    std::weak_ptr<engine::Transform> mCameraTram;
    std::weak_ptr<engine::Transform> virtualTrans;
    std::weak_ptr<engine::Transform> mShipTrans;
    std::optional<LaunchShipData> mShipData;
    engine::Vector3 mDefaultPos;
    float mOffsetZ = 0;
    engine::Vector3 subFrontPosition, subBehindPosition;
    std::weak_ptr<engine::Transform> mTargetTrans;
    SmoothFollowParam mParam;
    float mDistance = 0, mHeight = 0, mCurLenFactor = 0;
    engine::Vector3 cackDefaltTargetPosition;
    float m_MinMinAngle = 0, m_MinMaxAngle = 0;
    float m_MinAngle = -30, m_MaxAngle = 70;
    engine::Vector2 RotateFactor;
    int mLastTouchID = -1;
    engine::Vector3 mLastTouchPosition;
    bool isDown = false;
    float mZoomTimeDelta = 0;
    float ZoomFactor_ = 0;
    engine::Vector2 oldPosition1, oldPosition2;
    engine::Vector2 lastMoveLen;
    bool bFirstInit = true;
    engine::ui::PointerInfo eventDataCurrentPosition;
    // The wave entry lives in the scene's setting: held through the setting, by index.
    std::weak_ptr<SceneSineCurveSetting> waveSetting_;
    size_t waveIndex_ = 0;
    float waveTime = 0;
};

}  // namespace vorn::launcher
