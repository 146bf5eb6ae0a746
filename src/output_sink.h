// Where the dialogue's output finally goes. The program writes standard
// output through it; tests record what would have been written.
#pragma once

#include <string_view>

namespace warnet {

// Never deleted through this base (see InputSource).
class OutputSink {
 public:
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  // Writes all of `text`, or gives false.
  virtual bool write(std::string_view text) = 0;

 protected:
  OutputSink() = default;
  ~OutputSink() = default;
};

}  // namespace warnet
