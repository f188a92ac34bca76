#include "platform/core/Bindings.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Layout.h"
#include "platform/core/Threads.h"

namespace rt {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names are ASCII (checked when bound), so comparing their capitals ignores case.
std::string Capitals(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsFilterName(std::string_view name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c) && c != ':') return false;
  std::string upper = Capitals(name);
  return upper != "AND" && upper != "OR" && upper != "NOT";
}

struct Entry {
  std::string name;  // in capitals
  Binding what;
};

struct Scope {
  std::uint64_t id;
  std::shared_ptr<const int> life;  // dropped when the scope closes, which expires its bindings
  std::vector<Entry> entries;
};

// The calling thread's scopes, outermost first. The first one is the thread's own: it holds the
// names bound while no window's scope is open and lasts as long as the thread.
struct ThreadNames {
  std::vector<Scope> scopes;
  ThreadNames() { scopes.push_back(Scope{0, std::make_shared<const int>(0), {}}); }
};

// Kept as the runtime's per-thread data rather than in a thread_local object: mingw's emulated
// thread-local storage in a DLL releases its memory before the destructors of thread_local
// objects run at thread exit. The runtime discards a thread's names when the thread ends, which
// expires every filter that still refers to them. Never destroyed, like the thread registry.
ThreadNames& Names() {
  static auto* all = new PerThread<ThreadNames>;
  return all->Get();
}

std::atomic<std::uint64_t> nextScopeId{1};

bool Put(std::string_view name, Binding what) {
  try {
    if (!IsFilterName(name)) {
      SetError(BadFilter);
      return false;
    }
    Scope& scope = Names().scopes.back();
    what.life = scope.life;
    std::string key = Capitals(name);
    for (Entry& e : scope.entries) {
      if (e.name == key) {
        e.what = std::move(what);
        ClearError();
        return true;
      }
    }
    scope.entries.push_back(Entry{std::move(key), std::move(what)});
    ClearError();
    return true;
  } catch (...) {  // out of memory: nothing may escape the runtime
    SetError(BadFilter);
    return false;
  }
}

}  // namespace

BindScope::BindScope() : id_(nextScopeId.fetch_add(1)) {
  try {
    Names().scopes.push_back(Scope{id_, std::make_shared<const int>(0), {}});
  } catch (...) {
    id_ = 0;  // out of memory: this scope binds into the one around it and closes nothing
  }
}

BindScope::~BindScope() {
  if (id_ == 0) return;
  try {
    auto& scopes = Names().scopes;
    // Scopes close in the reverse order of opening; one closed out of order takes only itself.
    for (std::size_t i = scopes.size(); i-- > 1;) {
      if (scopes[i].id == id_) {
        scopes.erase(scopes.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  } catch (...) {  // out of memory making the thread's list: there is no scope to close
  }
}

bool Bind(std::string_view name, const RecordLayout& layout, const void* record, int field) {
  if (record == nullptr || field < 1 || field > layout.Count()) {
    SetError(BadFilter);
    return false;
  }
  Binding b;
  b.layout = &layout;
  b.record = record;
  b.field = field;
  return Put(name, std::move(b));
}

bool Bind(std::string_view name, std::function<Value()> get) {
  if (!get) {
    SetError(BadFilter);
    return false;
  }
  Binding b;
  b.get = std::move(get);
  return Put(name, std::move(b));
}

bool BindRecord(const RecordLayout& layout, const void* record) {
  for (int i = 1; i <= layout.Count(); ++i) {
    if (!Bind(layout.FullName(i), layout, record, i)) return false;
  }
  return true;
}

bool FindBinding(std::string_view name, Binding& out) {
  try {
    std::string key = Capitals(name);
    const auto& scopes = Names().scopes;
    for (std::size_t i = scopes.size(); i-- > 0;) {
      for (const Entry& e : scopes[i].entries) {
        if (e.name == key) {
          out = e.what;
          return true;
        }
      }
    }
  } catch (...) {
  }
  return false;
}

}  // namespace rt
