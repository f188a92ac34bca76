#pragma once
// Random whole numbers for everything the program draws (generated passwords, cell maps), from
// the operating system's CSPRNG with unbiased reduction to the range.

#include <initializer_list>

namespace rt {

// A number from lo to hi, both included; the bounds may come in either order. Ends the process
// when the operating system refuses random bytes: nothing weaker stands in for them.
int Random(int lo, int hi);

// For tests: while a ScriptedRandom lives, Random returns its values in order (on any thread),
// then draws from the operating system again. A value outside the asked range is moved to the
// nearer bound, so a script cannot push a caller out of its range. Scripts nest: only the newest
// one answers; when it goes out of scope the one before it answers again.
class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::initializer_list<int> values);
  ~ScriptedRandom();
  ScriptedRandom(const ScriptedRandom&) = delete;
  ScriptedRandom& operator=(const ScriptedRandom&) = delete;

  // Values not yet taken.
  int Remaining() const;

  struct State;  // the script's values, linked to the script before it

 private:
  State* state_;
};

}  // namespace rt
