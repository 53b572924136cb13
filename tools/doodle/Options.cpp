/*
 * Turns a "--name value" list into a map from names to text and reads typed values out of it on
 * request. The constructor checks only names and missing values; whether a number is well formed
 * shows when its getter is called. Failures are reported as UsageError.
 */
#include "tools/doodle/Options.h"

#include <charconv>
#include <cmath>

namespace doodle {

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& known,
                 const std::set<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + arg + "'");
        std::string name(arg.begin() + 2, arg.end());
        if (!known.count(name) && !flags.count(name)) throw UsageError("unknown option --" + name);
        if (flags.count(name)) {
            _values[name] = std::string(1, '1');
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError("--" + name + " needs a value");
        // The next argument is taken as it is, even if it begins with dashes. A repeated option
        // keeps its last value.
        _values[name] = args[++i];
    }
}

std::string Options::Text(const std::string& name) const {
    auto it = _values.find(name);
    if (it == _values.end()) throw UsageError("--" + name + " is required");
    return it->second;
}

std::string Options::Text(const std::string& name, const std::string& fallback) const {
    auto it = _values.find(name);
    return it == _values.end() ? fallback : it->second;
}

double Options::Number(const std::string& name, double fallback) const {
    auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(it->second, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole text must be used up, so "3x" is refused, as are "inf" and "nan", which stod
    // itself accepts.
    if (used != it->second.size() || !std::isfinite(value)) throw UsageError("--" + name + " needs a number");
    return value;
}

long long Options::Whole(const std::string& name, long long fallback, long long min, long long max) const {
    auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    long long value = 0;
    auto [end, error] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    // Trailing text such as in "5k", overflow and values outside min to max all end here. The
    // fallback is returned earlier, without a range check.
    if (error != std::errc() || end != it->second.data() + it->second.size() || value < min || value > max) {
        throw UsageError("--" + name + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

}  // namespace doodle
