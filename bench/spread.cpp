/*
 * Reduces repeated measurements to median, minimum and maximum after dropping the negative values
 * that mark failed runs. It formats figures for tables with decimals chosen by size, and reads the
 * load averages from /proc/loadavg.
 */
#include "spread.h"

#include <algorithm>
#include <cstdio>

Spread SpreadOf(std::vector<double> values)
{
    // {3, -1, 1, 2} keeps {3, 1, 2}, whose median is 2. If nothing is left, every field stays -1
    // and valid() is false.
    std::erase_if(values, [](double v) { return v < 0; });
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the middle two: {1, 2, 3, 10} gives 2.5.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    s.min = values.front();
    s.max = values.back();
    return s;
}

std::string Figure(double value)
{
    char buffer[32];
    if (value < 0)
        return "-";
    // For example, 9.876 shows as 9.88, 12.34 as 12.3 and 1234.4 as 1234.
    if (value < 10)
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
    else if (value < 1000)
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

std::string ShowSpread(const Spread &spread)
{
    if (!spread.valid())
        return "-";
    // When min equals max, as with a single run, no range is shown.
    if (spread.min == spread.max)
        return Figure(spread.median);
    return Figure(spread.median) + " (" + Figure(spread.min) + "\u2013" + Figure(spread.max) + ")";
}

std::string LoadAverages()
{
    std::string text = "?";
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        double a = 0, b = 0, c = 0;
        if (std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f %.2f %.2f", a, b, c);
            text = buffer;
        }
        std::fclose(f);
    }
    return text;
}

double LoadAverage()
{
    double load = -1.0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        // Also -1 when the file cannot be opened or read.
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(f);
    }
    return load;
}
