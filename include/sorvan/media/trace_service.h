/// @file
/// The log file of the process, which the media library keeps for itself and for SORVANRTC.
#pragma once

#include <cstdint>

namespace sorvan {

/// Implemented by SORVANRTC: passes log lines on to the application.
class ITraceCallback {
 public:
  /// One line as it is stored, without its line break. Any thread. The application may log from here, or end its use
  /// of the service, so hold no lock that an operation of the service takes.
  virtual void onTrace(int level, const char* text, int length) = 0;

 protected:
  ~ITraceCallback() = default;
};

/// Owns the file, its size limit and the decoration of each line. Called from any thread, several at once; only stop()
/// and release() come alone, and last.
class ITraceService {
 public:
  /// Destroys the service. Follows stop().
  virtual void release() = 0;
  virtual void reserved1() {}
  /// Starts writing to `path`, which never grows beyond `maxSize` bytes. After a failure setFile() may still succeed.
  virtual bool open(const char* path, uint32_t maxSize, uint32_t filter) = 0;
  /// Writes out what is held and closes the file. No callback is running or begins after this.
  virtual void stop() = 0;
  /// Goes on in another file.
  virtual int setFile(const char* path, uint32_t maxSize) = 0;
  /// From now on `callback` gets every line that passes the filter; null for none. It outlives the service.
  virtual void setCallback(ITraceCallback* callback) = 0;
  /// A line is kept when its level shares a bit with `filter`: 1 information, 2 warning, 4 error, 8 serious failure,
  /// 0x200 and 0x800 traces.
  virtual void setFilter(uint32_t filter) = 0;
  /// One line, without a line break. SORVANRTC writes as `module` 0x100 with `id` -1.
  virtual void write(int level, int module, int id, const char* text) = 0;
  /// Writes out what is held.
  virtual void flush() = 0;

 protected:
  ~ITraceService() = default;
};

}  // namespace sorvan
