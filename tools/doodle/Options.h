#pragma once
// Command-line options of the form --name value (or --flag).

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace doodle {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Options {
public:
    // Every argument must be one of `known` (written without the dashes); `flags` take no value.
    Options(const std::vector<std::string>& args, const std::set<std::string>& known, const std::set<std::string>& flags = {});

    bool Has(const std::string& name) const { return _values.count(name) > 0; }
    std::string Text(const std::string& name) const;  // required
    std::string Text(const std::string& name, const std::string& fallback) const;
    double Number(const std::string& name, double fallback) const;
    long long Whole(const std::string& name, long long fallback, long long min, long long max) const;

private:
    std::map<std::string, std::string> _values;
};

}  // namespace doodle
