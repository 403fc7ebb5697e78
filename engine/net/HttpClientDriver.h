#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace vorn::engine {

class SceneObject;
class HttpClient;

// The hidden object through which an HTTP client delivers its completions on the main
// thread: once per frame, and once more when the application quits. Kept across scene loads.
class HttpClientDriver final : public Component {
public:
    // Makes a driver for the client in the current engine. Main thread.
    static void AttachComponent(std::weak_ptr<HttpClient> client);

protected:
    void Update() override;
    void OnApplicationQuit() override;

private:
    friend class SceneObject;
    explicit HttpClientDriver(std::weak_ptr<HttpClient> client) : client_(std::move(client)) {}
    void Deliver();

    std::weak_ptr<HttpClient> client_;
};

}  // namespace vorn::engine
