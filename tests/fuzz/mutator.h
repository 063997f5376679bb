#pragma once

#include <random>
#include <span>

#include "tests/fuzz/script.h"

namespace sorvan::test::fuzz {

// Changes a script and leaves it a script. It invents no action, so a mode stays with those of its seeds.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  void mutate(Script& script, std::span<const Script> seeds);
  // Inserts a run of the donor's steps.
  void splice(Script& script, const Script& donor);
  // Depends on nothing but the seed, so it may serve while a script is played.
  std::string damaged(std::string bytes);

 private:
  size_t below(size_t limit) { return random_() % limit; }
  auto& anyOf(auto&& choices) { return choices[below(std::size(choices))]; }

  void mutateStep(Step& step);
  void mutateBytes(std::string& bytes);
  void overwriteField(std::string& bytes);
  void replaceJsonValue(std::string& json);

  std::minstd_rand random_;
};

}  // namespace sorvan::test::fuzz
