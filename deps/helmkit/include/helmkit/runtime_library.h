#pragma once

#include <string>

// A shared library loaded when its first user needs it rather than with the
// program, so that what it pulls in stays out of every start. The library is
// never unloaded (its threads, handlers and static objects may outlive any user).
// Safe to use from any thread; the object itself is not shared between threads.
namespace helmkit {

class RuntimeLibrary {
public:
    // Loads the library by its runtime name (its soname, such as "libz.so.1");
    // loaded() tells whether that worked, error() why not.
    explicit RuntimeLibrary(const char* soname);

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Sets function to the library's function of that name and returns true;
    // false, with the function null and the missing name in error(), when the
    // library lacks it or was not loaded.
    template <typename Function>
    bool resolve(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace helmkit
