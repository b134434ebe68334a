#pragma once
// One line per goal, in one form, so a run's verdicts can be read (and grepped) alike:
//   goal <what>: <figure> <relation> <bound> met|MISSED
// Every figure is measured in the same run as the one it is compared with.
#include <cstdio>
#include <string>

enum class TGoalRelation { AtMost, Below, AtLeast, Above };

// Prints the verdict and answers whether the goal was met.
inline bool PrintGoal(const std::string &what, double figure, TGoalRelation relation, double bound, const char *unit = "")
{
    bool met = false;
    const char *sign = "";
    switch (relation) {
    case TGoalRelation::AtMost: met = figure <= bound; sign = "<="; break;
    case TGoalRelation::Below: met = figure < bound; sign = "<"; break;
    case TGoalRelation::AtLeast: met = figure >= bound; sign = ">="; break;
    case TGoalRelation::Above: met = figure > bound; sign = ">"; break;
    }
    std::printf("goal %s: %.4g%s %s %.4g%s %s\n", what.c_str(), figure, unit, sign, bound, unit, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}
