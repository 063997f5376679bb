/*
 * Delivers a packed event to the application's handler. An extended handler is offered the raw
 * bytes first; if it declines, or the handler is plain, the id is looked up in a table whose entry
 * unpacks the fields and makes the typed call. Each call of the handler passes through an
 * Admission, which shares two flags under a mutex with close(), so that closing can both refuse
 * new calls and wait briefly for the current one.
 */
#include "engine/context/events/event_deliverer.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "commons/packet/unpacker.h"
#include "engine/context/events/packed_events.h"

namespace sorvan {
namespace {

// A release raises events itself, so a call is often under way at the close, and many applications destroy their
// handler right afterwards. That call is waited for, but not for long: it may be waiting for the releasing thread.
constexpr std::chrono::milliseconds kAdmittedCallGrace{50};

template <class Event>
bool unpackAndDeliver(std::string_view payload, EventDeliverer& to) {
  // Value-initialised, so that members which are not among the packed fields have a definite value
  // when the handler sees them.
  Event event{};
  // Reading starts after the length field at the front of the payload.
  unpacker in(payload, wire::kLengthSize);
  in >> event;
  // Checked before the call, so the handler never sees an event with half its fields read.
  if (in.ran_short()) return false;
  event.deliver(to);
  return true;
}

struct Route {
  int eventId;
  bool (*deliver)(std::string_view payload, EventDeliverer& to);
};

template <class Event>
constexpr Route kRoute{Event::kId, &unpackAndDeliver<Event>};

// An event type missing here still compiles, but deliver() returns false for it and only an
// extended handler's onEvent() can see it.
constexpr Route kRoutes[] = {
    kRoute<packed::Reserved<kEventReserved100>>,
    kRoute<packed::Error>,
    kRoute<packed::Warning>,
    kRoute<packed::MediaEngineLoadSuccess>,
    kRoute<packed::CameraReady>,
    kRoute<packed::MediaEngineStartCallSuccess>,
    kRoute<packed::VideoStopped>,
    kRoute<packed::TransportStats>,
    kRoute<packed::AudioQuality>,
    kRoute<packed::Reserved<kEventReserved1104>>,
    kRoute<packed::MediaEngineNotice1105>,
    kRoute<packed::ApiCallExecuted>,
    kRoute<packed::MediaEngineNotice1107>,
    kRoute<packed::JoinSuccess>,
    kRoute<packed::LeaveChannel>,
    kRoute<packed::LastmileQuality>,
    kRoute<packed::UserOffline>,
    kRoute<packed::CallStats>,
    kRoute<packed::UserJoined>,
    kRoute<packed::UserMuteAudio>,
    kRoute<packed::UserMuteVideo>,
    kRoute<packed::UserEnableVideo>,
    kRoute<packed::Data>,
    kRoute<packed::AudioVolumeIndication>,
    kRoute<packed::FirstRemoteVideoFrame>,
    kRoute<packed::LocalVideo>,
    kRoute<packed::RemoteVideo>,
    kRoute<packed::FirstLocalVideoFrame>,
    kRoute<packed::FirstRemoteVideoDecoded>,
    kRoute<packed::ConnectionLost>,
    kRoute<packed::VendorMessage>,
    kRoute<packed::ConnectionInterrupted>,
    kRoute<packed::RecordingServiceStatus>,
};

}  // namespace

bool EventDeliverer::deliver(int eventId, std::string* payload) {
  if (handler_ == nullptr) return false;
  // True means that the extended handler has dealt with the event, and the typed call is left out.
  // For a plain handler call() gives false, so the table is used.
  if (call(&IRtcEngineEventHandlerEx::onEvent, eventId, payload)) return true;

  const auto* route = std::ranges::find(kRoutes, eventId, &Route::eventId);
  return route != std::end(kRoutes) && route->deliver(payload != nullptr ? *payload : std::string_view(), *this);
}

void EventDeliverer::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  // When the handler itself causes the close from within a call, calling_ cannot turn false in
  // time, and this waits the full 50 ms before it goes on.
  callReturned_.wait_for(lock, kAdmittedCallGrace, [this] { return !calling_; });
}

EventDeliverer::Admission::Admission(EventDeliverer& owner) : deliverer(owner) {
  const std::lock_guard lock(deliverer.mutex_);
  // Both flags change under one lock, so close() either finds the call marked and waits for it, or
  // has already set closed_ and the call is refused.
  granted = deliverer.calling_ = !deliverer.closed_;
}

EventDeliverer::Admission::~Admission() {
  const std::lock_guard lock(deliverer.mutex_);
  deliverer.calling_ = false;
  deliverer.callReturned_.notify_all();
}

}  // namespace sorvan
