/*
 * Drives an orbit camera round a ship and sways the ship on sine waves. Init copies the ship's
 * record, derives a pivot ahead of and one behind the ship and poses the camera. Update then turns
 * touches into a move and a zoom step, moves the camera and advances the wave. While bFirstInit is
 * true UpdateCamera returns at once; the first real move or pinch clears it. The camera looks at a
 * target that slides between the pivots as the view turns from one end of the ship to the other.
 */
#include "launcher/ship/LaunchShipViewCtrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/InputRouter.h"
#include "launcher/ship/ShipDataTable.h"

namespace vorn::launcher {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

// The target's place for a camera fraction t along the ship: t = 0 at the front pivot, 1 at
// the back one, at target height.
Vector3 AlongShip(const Vector3& front, const Vector3& behind, float t, float height) {
    return {Lerp(front.x, behind.x, t), height, Lerp(front.z, behind.z, t)};
}

// Applies to the screen height for pitch as well as to the width for yaw: on a screen 1000 pixels
// wide, a move of 100 pixels turns the camera 15 degrees.
constexpr float kDegreesPerScreen = 150;

}  // namespace

std::shared_ptr<engine::Transform> LaunchShipViewCtrl::Live(
    const std::weak_ptr<engine::Transform>& t) {
    auto transform = t.lock();
    return engine::Alive(transform) && transform->sceneObject() ? transform : nullptr;
}

float LaunchShipViewCtrl::DeltaTime() {
    auto* engine = engine::Engine::Current();
    return engine ? static_cast<float>(engine->frameDelta()) : 0;
}

LaunchShipViewCtrl::LaunchShipViewCtrl(const std::shared_ptr<engine::Camera>& camera) {
    mCamera = camera;
    // Without a usable camera the weak transforms stay empty, so SetupCamera and Update return
    // early.
    if (!engine::Alive(camera) || !camera->sceneObject()) {
        engine::Debug::LogError("LaunchShipViewCtrl: no camera");
        return;
    }
    engine::SceneObject& cameraObject = *camera->sceneObject();
    auto cameraTransform = engine::Transform::Of(cameraObject);
    mCameraTram = cameraTransform;
    // This second transform shares the camera's parent, so the same local angles mean the same
    // direction on both. SetupCamera works out a pose on it without moving the real camera.
    auto virtualObject = engine::SceneObject::Create("virtual");
    virtualObject->SetParent(cameraObject.parent());
    auto virtualTransform = engine::Transform::Of(*virtualObject);
    virtualTransform->SetPosition(cameraTransform->position());
    virtualTransform->SetForward(cameraTransform->forward());
    virtualTrans = virtualTransform;
}

void LaunchShipViewCtrl::Init(const std::shared_ptr<engine::Transform>& ship,
                              const std::string& shipId, bool forceInit) {
    VORN_MAIN_THREAD_ONLY("LaunchShipViewCtrl::Init");
    mShipTrans = ship;
    const LaunchShipData* record = ShipDataTable::GetShipDataById(shipId);
    if (!record) {
        engine::Debug::Log("没有找到船配置，trueId = " + shipId);
        // Without the record UpdateCamera returns early, and without the setting WaveStep does.
        mShipData.reset();
        waveSetting_.reset();
        return;
    }
    mShipData = *record;
    auto shipTransform = Live(mShipTrans);
    if (!shipTransform) return;
    // A length of 200 puts the pivots 100 units either side of mDefaultPos along the ship's
    // forward axis.
    mOffsetZ = record->length * 0.5f;
    const Vector3 f = shipTransform->forward();
    subFrontPosition = mDefaultPos + f * mOffsetZ;
    subBehindPosition = mDefaultPos - f * mOffsetZ;
    // The target is made once and kept for later calls while it is alive. Its forward is the axis
    // that view angles are measured against.
    if (!Live(mTargetTrans)) {
        auto targetObject = engine::SceneObject::Create("CamTarget");
        auto target = engine::Transform::Of(*targetObject);
        target->SetPosition(shipTransform->position());
        target->SetForward(f);
        mTargetTrans = target;
    }
    mParam.CurDistance = record->distance;
    mParam.MaxDistance = record->maxdistance;
    mParam.MinDistance = record->mindistance;
    mParam.Height = record->height;
    mParam.Factor = record->factor;
    // ParseTable leaves out records with fewer than three position or two euler values, so these
    // indexes are in range.
    mParam.Position = {record->position[0], record->position[1], record->position[2]};
    mParam.Euler = {record->euler[0], record->euler[1], 0};
    if (auto camera = Live(mCameraTram)) camera->SetPosition(mParam.Position);
    mDistance = mParam.CurDistance;
    mHeight = mParam.Height;
    mCurLenFactor = mParam.Factor;
    SetupCamera(forceInit);
    ChooseWave();
}

void LaunchShipViewCtrl::SetupCamera(bool forceInit) {
    auto virtualCamera = Live(virtualTrans);
    auto target = Live(mTargetTrans);
    auto camera = Live(mCameraTram);
    if (!virtualCamera || !target || !camera) return;
    virtualCamera->SetLocalEulerAngles(mParam.Euler);
    // Looking along the target's forward gives a = 0 and t = 1, the back pivot; looking against it
    // gives a = 180 and t = 0, the front one. A side view at 90 gives 0.5, the middle.
    const float a = Vector3::Angle(virtualCamera->forward(), target->forward());
    const float t = Clamp01((180 - a) / 180);
    const Vector3 base = AlongShip(subFrontPosition, subBehindPosition, t, mHeight);
    cackDefaltTargetPosition = base + target->forward() * mCurLenFactor;
    virtualCamera->SetPosition(cackDefaltTargetPosition - virtualCamera->forward() * mDistance);
    // Setting bFirstInit again after a forced pose puts the camera back at rest. Without force, a
    // camera already in use keeps its angles and UpdateCamera eases the target over.
    if (bFirstInit || forceInit) {
        bFirstInit = true;
        camera->SetLocalEulerAngles(mParam.Euler);
        target->SetPosition(cackDefaltTargetPosition);
        camera->SetPosition(virtualCamera->position());
    }
    // Both limits depend on mHeight, which Init must have set before. They are worked out here for
    // the initial and the largest distance, and UpdateCamera blends between them.
    m_MinMinAngle = PitchLimit(mDistance);
    m_MinMaxAngle = PitchLimit(mParam.MaxDistance);
}

// The limit is the negated angle, seen from a point d to the ship's right, between the ship's axis
// at height 0.5 and at target height. For a level ship and mHeight 10.5, d = 10 gives -45 and d =
// 100 about -5.7, so a farther camera gets a tighter limit.
float LaunchShipViewCtrl::PitchLimit(float d) const {
    auto ship = Live(mShipTrans);
    if (!ship) return m_MinAngle;
    const Vector3 r = ship->right();
    const Vector3 s = ship->position();
    const Vector3 p{s.x + r.x * d, r.y * d + 0.5f, s.z + r.z * d};
    const Vector3 t{s.x, mHeight, s.z};
    const Vector3 w{s.x, 0.5f, s.z};
    return -Vector3::Angle((t - p).normalized(), w - p);
}

float LaunchShipViewCtrl::CameraDistancePercent() const {
    VORN_MAIN_THREAD_ONLY("LaunchShipViewCtrl::CameraDistancePercent");
    if (mDistance <= mParam.CurDistance) return 1;
    const float range = mParam.MaxDistance - mParam.MinDistance;
    if (!(range > 0)) return 0;  // one distance only: it is the largest
    // Beyond the initial distance the fall is measured from MinDistance: with limits 20 and 120, a
    // distance of 70 gives 1 - 50 / 100 = 0.5.
    return 1 - std::min(std::fabs(mDistance - mParam.MinDistance) / range, 1.0f);
}

void LaunchShipViewCtrl::ChooseWave() {
    // Cleared first, so a ship type without an entry does not go on with the previous ship's wave.
    waveSetting_.reset();
    waveTime = 0;
    if (!mShipData) return;
    auto setting = SceneSineCurveSetting::Inst();
    if (!setting) return;
    if (auto* info = setting->GetSineCurveInfo(static_cast<GShipType>(mShipData->type))) {
        waveSetting_ = setting;
        // The pointer lies inside the vector's storage, so the subtraction gives the entry's
        // index, 2 for the third. An index stays usable if the vector reallocates, where the
        // pointer would dangle.
        waveIndex_ = static_cast<size_t>(info - setting->SineCurveInfos.data());
    }
}

void LaunchShipViewCtrl::Update() {
    if (!engine::Alive(mCamera.lock()) || !Live(mCameraTram) || !Live(mTargetTrans) ||
        !Live(mShipTrans))
        return;
    // Both input readers keep state between frames, so each runs once a frame. They come before
    // UpdateCamera so that the frame that clears bFirstInit already moves the camera.
    const Vector2 move = TouchMovement();
    if (move.sqrMagnitude() >= 9.9999994e-11f) bFirstInit = false;
    const float zoom = PinchStep();
    UpdateCamera(move, zoom);
    WaveStep();
}

bool LaunchShipViewCtrl::CheckOverUI() {
    VORN_MAIN_THREAD_ONLY("LaunchShipViewCtrl::CheckOverUI");
    const int count = engine::Input::touchCount();
    if (count == 0) return false;
    auto system = engine::ui::InputRouter::current();
    // With no input router nothing counts as over the UI, so drags are accepted.
    if (!system) return false;
    std::vector<engine::ui::HitResult> hits;
    for (int i = 0; i < std::min(count, 2); ++i) {
        eventDataCurrentPosition.screenPosition = engine::Input::GetTouch(i).position;
        system->RaycastAll(eventDataCurrentPosition, hits);
        if (!hits.empty()) return true;
    }
    return false;
}

bool LaunchShipViewCtrl::isEnlarge(const Vector2& oP1, const Vector2& oP2, const Vector2& nP1,
                                   const Vector2& nP2) {
    VORN_MAIN_THREAD_ONLY("LaunchShipViewCtrl::isEnlarge");
    return Vector2::Distance(oP1, oP2) < Vector2::Distance(nP1, nP2);
}

Vector2 LaunchShipViewCtrl::TouchMovement() {
    RotateFactor = {};
    if (engine::Input::touchCount() == 1) {
        const engine::Touch touch = engine::Input::GetTouch(0);
        const Vector3 position{touch.position.x, touch.position.y, 0};
        switch (touch.phase) {
            case engine::TouchStage::Began:
                mLastTouchID = touch.fingerId;
                mLastTouchPosition = position;
                // Remembers that the drag began off the UI; a later move needs this as well as a
                // finger that is off the UI at that moment.
                if (!CheckOverUI()) isDown = true;
                return {};
            case engine::TouchStage::Moved:
                // After a pinch or a release there is no valid last position. Starting from the
                // current one makes this move zero instead of a jump from the origin.
                if (mLastTouchID == -1) {
                    mLastTouchID = touch.fingerId;
                    mLastTouchPosition = position;
                }
                if (!CheckOverUI() && isDown)
                    RotateFactor = {position.x - mLastTouchPosition.x,
                                    position.y - mLastTouchPosition.y};
                // Stored even when the move is ignored, so a finger leaving the UI does not
                // deliver the whole distance at once.
                mLastTouchPosition = position;
                break;
            case engine::TouchStage::Ended:
                mLastTouchID = -1;
                mLastTouchPosition = {};
                isDown = false;
                return {};
            default:
                break;
        }
    }
    // PinchStep sets this to 0.3 seconds while two fingers move. Until it has run below zero a
    // one-finger move counts as none, so lifting one finger after a pinch does not swing the
    // camera.
    mZoomTimeDelta -= DeltaTime();
    return mZoomTimeDelta >= 0 ? Vector2{} : RotateFactor;
}

float LaunchShipViewCtrl::PinchStep() {
    if (engine::Input::touchCount() > 1) {
        mLastTouchID = -1;
        mLastTouchPosition = {};
        const engine::Touch t0 = engine::Input::GetTouch(0), t1 = engine::Input::GetTouch(1);
        if (t0.phase != engine::TouchStage::Ended && t1.phase != engine::TouchStage::Ended) {
            // Two resting fingers leave the old positions alone, so the next move is compared with
            // the last pair measured.
            if (t0.phase != engine::TouchStage::Moved && t1.phase != engine::TouchStage::Moved) {
                ZoomFactor_ = 0;
                return 0;
            }
            mZoomTimeDelta = 0.3f;
            float z = 0;
            // Zero positions mean there is no earlier pair, so the first frame of a pinch records
            // the fingers without zooming. After that the step is the frame time with a sign: zoom
            // speed follows how long the fingers move, not how far.
            if (oldPosition1 != Vector2{} && oldPosition2 != Vector2{})
                z = isEnlarge(oldPosition1, oldPosition2, t0.position, t1.position) ? DeltaTime()
                                                                                    : -DeltaTime();
            oldPosition1 = t0.position;
            oldPosition2 = t1.position;
            ZoomFactor_ = z;
            if (z != 0) bFirstInit = false;
            return z;
        }
    }
    // With fewer than two fingers, or one just lifted, the pair is forgotten so that the next
    // pinch starts afresh.
    oldPosition1 = {};
    oldPosition2 = {};
    ZoomFactor_ = 0;
    return 0;
}

void LaunchShipViewCtrl::UpdateCamera(const Vector2& move, float zoom) {
    auto target = Live(mTargetTrans);
    auto camera = Live(mCameraTram);
    if (!target || !camera || bFirstInit || !mShipData) return;
    const float dt = DeltaTime();
    // The offset loses a quarter each frame whatever the frame time, as in 8, 6, 4.5, so the
    // record's Factor fades once the camera starts moving.
    mCurLenFactor += (0 - mCurLenFactor) * 0.25f;
    // Clamped so that a long frame ends the glide instead of reversing it: 0.02 seconds gives
    // 0.24, 0.1 seconds gives 1.
    const float k = Clamp01(dt * 12);

    float h = 0;
    if (move.x != 0) {
        // The sideways glide starts from half the last move: after a move of 40 it holds 20, and
        // the next frame without a move, at k = 0.24, turns by 15.2 pixels.
        lastMoveLen = move * 0.5f;
        h = move.x;
    } else if (lastMoveLen.sqrMagnitude() > 1) {
        lastMoveLen = lastMoveLen * (1 - k);  // the glide loses the fraction k each frame
        h = lastMoveLen.x;
    }
    if (std::fabs(move.y) > 10) h *= 0.5f;
    const auto screenWidth = static_cast<float>(engine::Screen::width());
    const auto screenHeight = static_cast<float>(engine::Screen::height());
    camera->RotateAround(target->position(), {0, 1, 0}, h / screenWidth * kDegreesPerScreen);

    // Read after RotateAround, so writing the pitch back keeps the new yaw.
    const Vector3 angles = camera->localEulerAngles();
    float pitch = angles.x;
    // Brings 350 to -10, so that it compares properly with a negative lower limit.
    if (pitch > 180) pitch -= 360;
    // A fraction of 1 gives m_MinMinAngle and 0 gives m_MinMaxAngle; with -40 and -10, a fraction
    // of 0.5 gives -25.
    m_MinAngle = m_MinMaxAngle + CameraDistancePercent() * (m_MinMinAngle - m_MinMaxAngle);

    float v = 0;
    if (move.y != 0) {
        lastMoveLen.y = move.y;
        v = move.y / screenHeight * kDegreesPerScreen;
    } else if (std::fabs(lastMoveLen.y) > 1) {
        lastMoveLen.y *= 1 - k;
        v = lastMoveLen.y / screenHeight * kDegreesPerScreen;
    }
    // The lower bound wins when the limits cross (a far camera over a low target).
    const float newPitch = std::max(std::min(pitch - v, m_MaxAngle), m_MinAngle);
    camera->SetLocalEulerAngles({newPitch, angles.y, 0});

    // Spreading fingers give a positive zoom and bring the camera closer: a 0.02 second frame
    // takes 0.5 off the distance.
    mDistance =
        std::clamp(mDistance + zoom * -25.0f, mShipData->mindistance, mShipData->maxdistance);

    const float a = Vector3::Angle(camera->forward(), target->forward());
    // Chosen as in SetupCamera but kept off the ends, so a view straight at the bow still aims 15
    // percent of the way from the front pivot.
    const float g = std::clamp(Clamp01((180 - a) / 180), 0.15f, 0.85f);
    const Vector3 goal = AlongShip(subFrontPosition, subBehindPosition, g, mHeight) +
                         target->forward() * mCurLenFactor;
    // The target eases towards its goal, arriving at once in frames of 1/45 second or longer. The
    // camera is placed from where the target now is, not from the goal, so it stays mDistance away
    // during the easing.
    target->SetPosition(Vector3::Lerp(target->position(), goal, Clamp01(dt * 45)));
    camera->SetPosition(target->position() - camera->forward() * mDistance);
}

void LaunchShipViewCtrl::WaveStep() {
    auto setting = waveSetting_.lock();
    auto ship = Live(mShipTrans);
    // The list is public and may have shrunk since ChooseWave, so the index is checked each frame.
    if (!engine::Alive(setting) || !ship || waveIndex_ >= setting->SineCurveInfos.size()) return;
    SineCurveInfo& wave = setting->SineCurveInfos[waveIndex_];
    const float dt = DeltaTime();
    waveTime += dt;
    Vector3 local = ship->localPosition();
    // The height is replaced, not added to, so the ship bobs about local height 0.
    local.y = wave.amplitudeY * std::sin(waveTime * wave.frequencyY);
    ship->SetLocalPosition(local);
    const Vector3 angles = ship->localEulerAngles();
    float pitch = angles.x;
    // The delay is counted down in the setting's own entry, not in a copy. Until it runs out the
    // ship keeps its pitch, while waveTime already advances, so the pitch joins its wave partway
    // through.
    if (wave.xDelay > 0) wave.xDelay -= dt;
    if (wave.xDelay <= 0) {
        wave.xDelay = 0;
        pitch = wave.amplitudeX * std::sin(waveTime * wave.frequencyX);
    }
    const float roll = wave.amplitudeZ * std::sin(waveTime * wave.frequencyZ);
    ship->SetLocalEulerAngles({pitch, angles.y, roll});
}

}  // namespace vorn::launcher
