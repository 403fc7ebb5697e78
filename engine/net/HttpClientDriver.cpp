/*
 * Delivers an HTTP client's finished requests from a hidden scene object's frame and quit
 * callbacks.
 */
#include "engine/net/HttpClientDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/net/HttpClient.h"

namespace vorn::engine {

void HttpClientDriver::AttachComponent(std::weak_ptr<HttpClient> client) {
    auto* engine = Engine::Current();
    if (!engine || client.expired()) return;
    auto object = SceneObject::Create("HttpClientDriver");
    object->SetHiding(ObjectHiding::HiddenAndNotSaved);
    object->Attach<HttpClientDriver>(std::move(client));
    engine->SurviveSceneLoads(object.get());
}

void HttpClientDriver::Update() {
    Deliver();
}

void HttpClientDriver::OnApplicationQuit() {
    Deliver();
}

void HttpClientDriver::Deliver() {
    // Holding the client only weakly lets it be destroyed while this object lives on; the lock
    // then fails and nothing is delivered.
    if (auto client = client_.lock()) client->DeliverCompletions();
}

}  // namespace vorn::engine
