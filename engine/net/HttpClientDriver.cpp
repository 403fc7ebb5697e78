#include "engine/net/HttpClientDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"

namespace vorn::engine {

void HttpClientDriver::Attach(std::weak_ptr<HttpClient> client) {
    auto* engine = Engine::Current();
    if (!engine || client.expired()) return;
    auto object = GameObject::Create("HttpClientDriver");
    object->SetHideFlags(HideFlags::HideAndDontSave);
    object->AddComponent<HttpClientDriver>(std::move(client));
    engine->DontDestroyOnLoad(object.get());
}

void HttpClientDriver::Update() {
    Deliver();
}

void HttpClientDriver::OnApplicationQuit() {
    Deliver();
}

void HttpClientDriver::Deliver() {
    if (auto client = client_.lock()) client->DeliverCompletions();
}

}  // namespace vorn::engine
