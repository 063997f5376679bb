#pragma once

#include <concepts>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include <cjson/cJSON.h>

#include "sorvan/json_fwd.h"

namespace sorvan::cjson {

/// A JSON value: one cJSON node, owned or borrowed, or nothing at all. Whoever uses it links cJSON.
///
/// The wrappers handed out for members, children and siblings borrow, and must not outlive their tree. Keys match
/// without regard to ASCII case. A failure shows as an empty wrapper, null, false, "" or the caller's default.
/// Nothing is locked: a tree belongs to one thread at a time.
class JsonWrapper {
 public:
  /// The most that readFromFile() reads.
  static constexpr size_t kMaxFileSize = 65535;

  JsonWrapper() = default;
  JsonWrapper(cJSON* node, bool owned) : node_(node), owned_(owned) {}
  /// Empty when `text` is null or does not parse.
  explicit JsonWrapper(const char* text) : node_(text != nullptr ? cJSON_Parse(text) : nullptr) {}
  /// A copy is deep and owned, also of a borrowed node.
  JsonWrapper(const JsonWrapper& other) : node_(other.duplicate()) {}
  JsonWrapper(JsonWrapper&& other) noexcept
      : node_(std::exchange(other.node_, nullptr)), owned_(std::exchange(other.owned_, false)) {}
  ~JsonWrapper() {
    if (owned_) cJSON_Delete(node_);
  }

  JsonWrapper& operator=(JsonWrapper other) noexcept {
    std::swap(node_, other.node_);
    std::swap(owned_, other.owned_);
    return *this;
  }

  /// @name Ownership

  bool isValid() const { return node_ != nullptr; }
  cJSON* node() const { return node_; }
  /// Owns `node` from now on.
  void reset(cJSON* node) { *this = JsonWrapper(node, true); }
  void setObject() { reset(cJSON_CreateObject()); }
  void setArray() { reset(cJSON_CreateArray()); }
  /// A deep copy that the caller owns.
  [[nodiscard]] cJSON* duplicate() const { return cJSON_Duplicate(node_, /*recurse=*/1); }
  /// Hands an owned node to the caller. A borrowed one stays, and the result is null.
  [[nodiscard]] cJSON* detach() { return std::exchange(owned_, false) ? std::exchange(node_, nullptr) : nullptr; }
  /// Moves an owned node, or copies a borrowed one, to the heap.
  std::unique_ptr<JsonWrapper> release() {
    return std::make_unique<JsonWrapper>(owned_ ? detach() : duplicate(), true);
  }

  /// @name Text and files

  /// Leaves the wrapper empty when `text` does not parse.
  void parse(const char* text) { *this = JsonWrapper(text); }

  std::string toString(bool formatted = false) const {
    if (!isValid()) return {};
    const std::unique_ptr<char, void (*)(void*)> text(formatted ? cJSON_Print(node_) : cJSON_PrintUnformatted(node_),
                                                      cJSON_free);
    return text ? text.get() : "";
  }

  /// A missing or empty file changes nothing; one that does not parse leaves the wrapper empty. Both give false.
  bool readFromFile(const std::string& path) {
    std::string text(kMaxFileSize, '\0');
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) return false;
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    if (text.empty()) return false;
    parse(text.c_str());
    return isValid();
  }

  /// Writes the formatted text. True when all of it was written.
  bool writeToFile(const std::string& path) const {
    const std::string text = toString(/*formatted=*/true);
    FILE* file = text.empty() ? nullptr : std::fopen(path.c_str(), "wbe");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
  }

  /// @name Finding one's way
  /// A null or empty key finds nothing.

  cJSON* getItem(const char* key) const {
    return key != nullptr && *key != '\0' ? cJSON_GetObjectItem(node_, key) : nullptr;
  }
  /// `type` is one of cJSON's, such as cJSON_Number.
  cJSON* getItem(const char* key, int type) const { return ofType(getItem(key), type); }
  cJSON* getItem(int index) const { return cJSON_GetArrayItem(node_, index); }
  bool hasKey(const char* key) const { return getItem(key) != nullptr; }

  JsonWrapper getObject(const char* key) const { return borrow(getItem(key, cJSON_Object)); }
  JsonWrapper getArray(const char* key) const { return borrow(getItem(key, cJSON_Array)); }
  JsonWrapper getArray(int index) const { return borrow(ofType(getItem(index), cJSON_Array)); }
  /// Counts an object's members too.
  int getArraySize() const { return cJSON_GetArraySize(node_); }

  JsonWrapper firstChild() const { return borrow(isValid() ? node_->child : nullptr); }
  JsonWrapper next() const { return borrow(isValid() ? node_->next : nullptr); }
  JsonWrapper previous() const {
    // cJSON links a first child back to the last one.
    cJSON* before = isValid() ? node_->prev : nullptr;
    return borrow(before != nullptr && before->next == node_ ? before : nullptr);
  }
  /// The name under which this is a member, or null.
  const char* name() const { return isValid() ? node_->string : nullptr; }

  /// @name Type tests
  /// Of this value, of a member or of an element.

  bool isBoolean() const { return cJSON_IsBool(node_); }
  bool isBoolean(const char* key) const { return cJSON_IsBool(getItem(key)); }
  bool isBoolean(int index) const { return cJSON_IsBool(getItem(index)); }
  bool isNumber() const { return cJSON_IsNumber(node_); }
  bool isNumber(const char* key) const { return cJSON_IsNumber(getItem(key)); }
  bool isNumber(int index) const { return cJSON_IsNumber(getItem(index)); }
  bool isString() const { return cJSON_IsString(node_); }
  bool isString(const char* key) const { return cJSON_IsString(getItem(key)); }
  bool isString(int index) const { return cJSON_IsString(getItem(index)); }
  bool isArray() const { return cJSON_IsArray(node_); }
  bool isArray(const char* key) const { return cJSON_IsArray(getItem(key)); }
  bool isArray(int index) const { return cJSON_IsArray(getItem(index)); }
  bool isObject() const { return cJSON_IsObject(node_); }
  bool isObject(const char* key) const { return cJSON_IsObject(getItem(key)); }
  bool isObject(int index) const { return cJSON_IsObject(getItem(index)); }
  bool isNull(const char* key) const { return cJSON_IsNull(getItem(key)); }
  bool isNull(int index) const { return cJSON_IsNull(getItem(index)); }

  /// @name This value
  /// `fallback` stands in for a value of another type. Every getter turns a number that its result cannot hold into
  /// the nearest one that it can, and lends its text for as long as the node stands.

  bool getBooleanValue(bool fallback) const { return isBoolean() ? cJSON_IsTrue(node_) != 0 : fallback; }
  int getIntValue(int fallback) const { return isNumber() ? node_->valueint : fallback; }
  unsigned getUintValue(unsigned fallback) const { return isNumber() ? toUnsigned(node_->valuedouble) : fallback; }
  double getDoubleValue(double fallback) const { return isNumber() ? node_->valuedouble : fallback; }
  const char* getStringValue(const char* fallback) const { return isString() ? node_->valuestring : fallback; }

  /// @name A member's value
  /// `fallback` stands in for a missing member and, except in getIntValue(), for one of another type.

  bool getBooleanValue(const char* key, bool fallback) const { return member(key).getBooleanValue(fallback); }
  int getIntValue(const char* key, int fallback) const { return field(getItem(key), &cJSON::valueint, fallback); }
  unsigned getUintValue(const char* key, unsigned fallback) const { return member(key).getUintValue(fallback); }
  double getDoubleValue(const char* key, double fallback) const { return member(key).getDoubleValue(fallback); }
  const char* getStringValue(const char* key, const char* fallback) const {
    return member(key).getStringValue(fallback);
  }

  /// @name An element's value
  /// `fallback` stands in for a missing element. One of another type reads as 0 or null, except in getBooleanValue().

  bool getBooleanValue(int index, bool fallback) const { return borrow(getItem(index)).getBooleanValue(fallback); }
  int getIntValue(int index, int fallback) const { return field(getItem(index), &cJSON::valueint, fallback); }
  unsigned getUintValue(int index, unsigned fallback) const { return toUnsigned(getDoubleValue(index, fallback)); }
  double getDoubleValue(int index, double fallback) const {
    return field(getItem(index), &cJSON::valuedouble, fallback);
  }
  const char* getStringValue(int index, const char* fallback) const {
    const cJSON* element = getItem(index);
    return element != nullptr ? element->valuestring : fallback;
  }

  /// @name A member's value, if it is there
  /// `out` is written only from a member of its type. These are templates so that a fallback of 0 or nullptr is never
  /// taken for `out`.

  /// True when there is a member of any type.
  bool getBooleanValue(const char* key, std::same_as<bool> auto* out) const {
    if (isBoolean(key)) *out = getBooleanValue(key, false);
    return hasKey(key);
  }
  /// True when the member is a number.
  bool getUintValue(const char* key, std::same_as<unsigned> auto* out) const {
    if (isNumber(key)) *out = getUintValue(key, 0);
    return isNumber(key);
  }
  /// True when the member is a string.
  bool getStringValue(const char* key, std::same_as<std::string> auto* out) const {
    if (const char* text = getStringValue(key, nullptr)) *out = text;
    return isString(key);
  }

  /// @name Setting this value
  /// A boolean or a number changes in place, and so within the tree that it is borrowed from. In every other case the
  /// wrapper lets go of its node and owns a new one.

  void setBooleanValue(bool value) {
    if (!isBoolean()) reset(cJSON_CreateFalse());
    if (!isValid()) return;
    node_->type = (node_->type & ~kTypeMask) | (value ? cJSON_True : cJSON_False);
    node_->valueint = value ? 1 : 0;
  }
  void setIntValue(int value) { setDoubleValue(value); }
  void setUintValue(unsigned value) { setDoubleValue(value); }
  void setDoubleValue(double value) {
    if (isNumber()) {
      cJSON_SetNumberHelper(node_, value);
    } else {
      reset(cJSON_CreateNumber(value));
    }
  }
  /// A null `text` changes nothing.
  void setStringValue(const char* text) {
    if (text != nullptr) reset(cJSON_CreateString(text));
  }

  /// @name Setting a member
  /// It keeps its place, or is added at the end. Nothing happens to an empty wrapper or for a null key.

  void setBooleanValue(const char* key, bool value) {
    if (getItem(key, value ? cJSON_True : cJSON_False) == nullptr) put(key, cJSON_CreateBool(value));
  }
  void setIntValue(const char* key, int value) { setDoubleValue(key, value); }
  void setUintValue(const char* key, unsigned value) { setDoubleValue(key, value); }
  void setDoubleValue(const char* key, double value) {
    if (cJSON* number = getItem(key, cJSON_Number)) {
      cJSON_SetNumberHelper(number, value);
    } else {
      put(key, cJSON_CreateNumber(value));
    }
  }
  /// A null `text` removes the member.
  void setStringValue(const char* key, const char* text) {
    if (text != nullptr) {
      put(key, cJSON_CreateString(text));
    } else {
      removeItem(key);
    }
  }
  /// Sets a copy of `tree`, which may be of any type. A null or empty one changes nothing.
  void setObjectValue(const char* key, const cJSON* tree) { put(key, cJSON_Duplicate(tree, /*recurse=*/1)); }
  void setObjectValue(const char* key, const JsonWrapper& tree) { setObjectValue(key, tree.node_); }

  /// @name Adding and removing
  /// The tree owns `item` once the result is true.

  bool addArrayItem(cJSON* item) { return cJSON_AddItemToArray(node_, item); }
  /// Does not look for a member of the same name.
  bool addObjectItem(const char* key, cJSON* item) { return cJSON_AddItemToObject(node_, key, item); }
  bool addStringItem(const char* text) {
    return isValid() && text != nullptr && addArrayItem(cJSON_CreateString(text));
  }
  /// True when there was such a member.
  bool removeItem(const char* key) {
    cJSON* item = cJSON_DetachItemViaPointer(node_, getItem(key));
    const bool found = item != nullptr;
    cJSON_Delete(item);
    return found;
  }

  /// @name Merging

  /// Moves the children of `source` into `destination`, if the two are of one type. Where names meet, two non-empty
  /// objects merge in turn, two non-empty arrays are joined, and otherwise the source's value wins.
  static void mergeTrees(cJSON* destination, cJSON* source) {
    if (destination == source || !haveSameType(destination, source)) return;
    for (cJSON* following = source->child; following != nullptr;) {
      cJSON* child = std::exchange(following, following->next);
      cJSON* rival = cJSON_GetObjectItem(destination, child->string);
      if (rival == nullptr) {
        cJSON_AddItemToArray(destination, cJSON_DetachItemViaPointer(source, child));
      } else if (rival->child != nullptr && child->child != nullptr && haveSameType(rival, child)) {
        mergeTrees(rival, child);
      } else {
        cJSON_ReplaceItemViaPointer(destination, rival, cJSON_DetachItemViaPointer(source, child));
      }
    }
  }

  /// Merges `other` in, its values winning; it loses what moves. An empty wrapper takes the whole tree over.
  void merge(JsonWrapper& other) {
    if (isValid()) {
      mergeTrees(node_, other.node_);
    } else {
      reset(other.yieldTree());
    }
  }
  /// A text that does not parse changes nothing.
  void merge(const char* text) {
    JsonWrapper parsed(text);
    merge(parsed);
  }

  /// Takes the tree of `defaults` over and merges this one into it, so that this one's values win.
  void mergeDefaults(JsonWrapper& defaults) {
    if (!defaults.isValid() || defaults.node_ == node_) return;
    cJSON* merged = defaults.yieldTree();
    mergeTrees(merged, node_);
    reset(merged);
  }
  /// A text that does not parse changes nothing.
  void mergeDefaults(const char* text) {
    JsonWrapper parsed(text);
    mergeDefaults(parsed);
  }

 private:
  // The bits above these are cJSON's own flags.
  static constexpr int kTypeMask = 0xFF;

  static JsonWrapper borrow(cJSON* node) { return {node, false}; }
  JsonWrapper member(const char* key) const { return borrow(getItem(key)); }

  static cJSON* ofType(cJSON* node, int type) {
    return node != nullptr && (node->type & kTypeMask) == type ? node : nullptr;
  }
  static bool haveSameType(cJSON* a, cJSON* b) { return a != nullptr && ofType(b, a->type & kTypeMask) != nullptr; }

  template <class T>
  static T field(const cJSON* node, T cJSON::*which, T fallback) {
    return node != nullptr ? node->*which : fallback;
  }

  static unsigned toUnsigned(double value) {
    constexpr unsigned kMax = std::numeric_limits<unsigned>::max();
    if (value >= kMax) return kMax;
    return value > 0 ? static_cast<unsigned>(value) : 0;
  }

  // Owns `item`, whatever the outcome.
  void put(const char* key, cJSON* item) {
    const bool placed = hasKey(key) ? cJSON_ReplaceItemInObject(node_, key, item) != 0 : addObjectItem(key, item);
    if (!placed) cJSON_Delete(item);
  }

  // A tree for the caller to own: this one, which the wrapper then borrows, or a copy of one that it only borrowed.
  cJSON* yieldTree() { return std::exchange(owned_, false) ? node_ : duplicate(); }

  cJSON* node_ = nullptr;
  bool owned_ = true;
};

/// Parses `text` into `json`, and tells whether that made a value.
inline bool parse(JsonWrapper& json, const std::string& text) {
  json.parse(text.c_str());
  return json.isValid();
}

}  // namespace sorvan::cjson
