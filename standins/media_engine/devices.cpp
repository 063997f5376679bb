/*
 * Answers the device keys of the media library from a fixed table. Both operations search the
 * table for the kind that a key belongs to; set() records the position of the chosen device in
 * chosen_, and get() turns it back into an id. Values go in and out as JSON text. An empty
 * optional means that the key is not handled here, which lets the caller look elsewhere.
 */
#include "standins/media_engine/devices.h"

#include "sorvan/error_code.h"

namespace sorvan::standin {
namespace {

struct Device {
  std::string_view id;
  std::string_view name;
};

// The keys under which one kind of device is listed, counted, named and chosen.
struct DeviceKind {
  std::string_view listKey;
  std::string_view countKey;
  std::string_view nameKey;
  std::string_view chosenKey;
  std::string_view chooseByIdKey;
  std::string_view chooseByIndexKey;
  std::array<Device, 2> devices;
};

// A kind's position here is also its index in chosen_.
constexpr std::array<DeviceKind, Devices::kKinds> kDeviceKinds = {{
    {"che.audio.enum_playback",
     "che.audio.get_playback_device_count",
     "che.audio.get_playback_device_name",
     "che.audio.get_playback_device",
     "che.audio.set_playback_device",
     {},
     {{{"speaker-0", "Stand-in loudspeaker"}, {"speaker-1", "Stand-in headphones"}}}},
    {"che.audio.enum_recording",
     "che.audio.get_recording_device_count",
     "che.audio.get_recording_device_name",
     "che.audio.get_recording_device",
     "che.audio.set_recording_device",
     {},
     {{{"microphone-0", "Stand-in microphone"}, {"microphone-1", "Stand-in headset"}}}},
    {"che.video.local.enum_camera",
     "che.video.local.get_camera_count",
     "che.video.local.get_camera_name",
     "che.video.local.get_camera_id",
     "che.video.local.camera_id",
     "che.video.local.camera_index",
     {{{"camera-0", "Stand-in front camera"}, {"camera-1", "Stand-in rear camera"}}}},
}};

// Escapes nothing, which is enough for the plain ids and names in the table.
std::string inQuotes(std::string_view text) { return '"' + std::string(text) + '"'; }

std::string describe(const DeviceKind& kind, size_t index) {
  const Device& device = kind.devices[index];
  return '[' + std::to_string(index) + ',' + inQuotes(device.id) + ',' + inQuotes(device.name) + ']';
}

std::string describeAll(const DeviceKind& kind) {
  std::string list;
  for (size_t i = 0; i < kind.devices.size(); ++i) list += (i == 0 ? '[' : ',') + describe(kind, i);
  return list + ']';
}

}  // namespace

std::optional<int> Devices::set(std::string_view key, std::string_view json) {
  for (size_t k = 0; k < kKinds; ++k) {
    const DeviceKind& kind = kDeviceKinds[k];
    if (key != kind.chooseByIdKey && key != kind.chooseByIndexKey) continue;
    for (size_t i = 0; i < kind.devices.size(); ++i) {
      // Compares JSON text exactly: an id needs its quotes, an index is bare digits. Setting
      // "che.video.local.camera_index" to 1 makes "che.video.local.get_camera_id" answer
      // "camera-1", quotes included.
      if (json != (key == kind.chooseByIdKey ? inQuotes(kind.devices[i].id) : std::to_string(i))) continue;
      chosen_[k] = i;
      return kOk;
    }
    // The key is known but the device is not: the earlier choice stays, and the caller gets an
    // error rather than an empty optional.
    return -kErrInvalidArgument;
  }
  return std::nullopt;
}

std::optional<std::string> Devices::get(std::string_view key, std::string_view arguments) const {
  for (size_t k = 0; k < kKinds; ++k) {
    const DeviceKind& kind = kDeviceKinds[k];
    if (key == kind.listKey) return describeAll(kind);
    if (key == kind.countKey) return std::to_string(kind.devices.size());
    if (key == kind.chosenKey) return inQuotes(kind.devices[chosen_[k]].id);
    // The index comes as a JSON array of one number, such as [1]. Any other text falls through to
    // the empty result.
    for (size_t i = 0; key == kind.nameKey && i < kind.devices.size(); ++i) {
      if (arguments == '[' + std::to_string(i) + ']') return describe(kind, i);
    }
  }
  return std::nullopt;
}

}  // namespace sorvan::standin
