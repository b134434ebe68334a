/*
 * Checks expression trees over doubles and the collection of dependences that assigns their
 * results to target variables. Leaves are constants or refer to variables by address, and builders
 * such as MakeSum or MakeIf join them into one tree. A dependence ties a tree to a target: Apply
 * computes and stores one result, while Evaluate finds an order for the whole collection.
 * CollectVariables numbers the variables, and IsReady takes its flags in that numbering.
 */
#include "cupboard/Dependences/DependenceExpressions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Dependences;

namespace test_dependences {

using TExpr = TPAExpression<double>;
// Returns a bare pointer for a builder to take over; the tests free only the root of a finished
// tree.
TExpr *C(double v) { return Const<double, double>(v); }

// The terms of a sum as their constant values.
std::vector<double> TermValues(const TExpr *e)
{
    std::vector<double> values;
    auto *sum = dynamic_cast<const TPExpressionSum<double> *>(e);
    if (!sum) return values;
    for (const auto &t : sum->Terms()) values.push_back(t.Expression->Value() * t.Coefficient);
    return values;
}

TEST(Dependences, SumsStayFlatInCallOrder)
{
    std::unique_ptr<TExpr> left(MakeSum(MakeSum(C(1), C(2)), C(3)));
    EXPECT_EQ(TermValues(left.get()), (std::vector<double>{1, 2, 3}));
    std::unique_ptr<TExpr> right(MakeSum(C(1), MakeSum(C(2), C(3))));
    // With a sum on the right, that sum is the one extended and the left operand goes to its end:
    // 2, 3, then 1.
    EXPECT_EQ(TermValues(right.get()), (std::vector<double>{2, 3, 1}));
    std::unique_ptr<TExpr> diff(MakeDifference(C(10), MakeSum(C(2), C(3))));
    EXPECT_DOUBLE_EQ(diff->Value(), 5.0);
    EXPECT_EQ(TermValues(diff.get()).size(), 2u); // the inner sum is one term
    std::unique_ptr<TExpr> plain(MakeDifference(C(4), C(1.5)));
    EXPECT_DOUBLE_EQ(plain->Value(), 2.5);
    EXPECT_DOUBLE_EQ(TPExpressionSum<double>().Value(), 0.0);
}

TEST(Dependences, NodeValuesAndTies)
{
    struct TCase {
        const char *Name;
        // All the trees are built along with the table, before the first check; the loop takes
        // each one over and frees it.
        TExpr *Expression;
        double Expected;
    } cases[] = {
        {"min tie", MakeMin(C(2), C(2)), 2},
        {"min", MakeMin(C(3), C(2)), 2},
        {"max", MakeMax(C(1), C(2)), 2},
        {"bigger tie", MakeBigger(C(2), C(2)), 0},
        {"bigger", MakeBigger(C(3), C(2)), 1},
        {"less", MakeLess(C(1), C(2)), 1},
        {"and", MakeAnd(C(0.5), C(-3)), 1},
        {"and zero", MakeAnd(C(0.0), C(1)), 0},
        {"if zero", MakeIf(C(0.0), C(1), C(2)), 2},
        {"if negative zero", MakeIf(C(-0.0), C(1), C(2)), 2},
        {"if true", MakeIf(C(0.1), C(1), C(2)), 1},
        {"product", MakeProduct<double, double>(C(3), 0.5), 1.5},
        {"product false", MakeProduct<double, bool>(C(3), false), 0},
        {"product true", MakeProduct<double, bool>(true, C(3)), 3},
        {"int", Const<double, int>(-7), -7},
        {"float", Const<double, float>(0.1f), static_cast<double>(0.1f)},
    };
    for (const TCase &c : cases) {
        std::unique_ptr<TExpr> e(c.Expression);
        EXPECT_EQ(e->Value(), c.Expected) << c.Name;
    }
    // Min and Max hand back their left operand on a tie: -0.0 against 0.0.
    std::unique_ptr<TExpr> min(MakeMin(C(-0.0), C(0.0)));
    // -0.0 and 0.0 compare equal, so only the sign bit tells which operand came back.
    EXPECT_TRUE(std::signbit(min->Value()));
    std::unique_ptr<TExpr> max(MakeMax(C(-0.0), C(0.0)));
    EXPECT_TRUE(std::signbit(max->Value()));
}

TEST(Dependences, ConstantsAssignInTheirOwnType)
{
    TPExpressionConst<double, bool> b(true);
    b.Assign(0.0);
    EXPECT_FALSE(b.Stored());
    b.Assign(0.3);
    EXPECT_TRUE(b.Stored());
    TPExpressionConst<double, int> i(0);
    i.Assign(2.9);
    EXPECT_EQ(i.Stored(), 2);
    // The fraction is cut toward zero, so -2.9 gives -2 where rounding down would give -3.
    i.Assign(-2.9);
    EXPECT_EQ(i.Stored(), -2);
    TPExpressionConst<double, float> f(0);
    f.Assign(0.1);
    EXPECT_EQ(f.Stored(), 0.1f);
}

TEST(Dependences, StaticLeavesReadAndWriteTheirVariables)
{
    TGDimension group;
    group.SetValue(0.8);
    std::unique_ptr<TDimension> d(group.AddDimension());
    d->SetValue(0.4);
    TPExpressionStatic<double, TDimension> leaf(d.get());
    EXPECT_DOUBLE_EQ(leaf.Value(), 0.4);
    leaf.Assign(0.2); // stays relative
    EXPECT_TRUE(d->Relative());
    // 0.2 in a group of 0.8 is kept as the factor 0.2 / 0.8 = 0.25.
    EXPECT_DOUBLE_EQ(d->StoredValue(), 0.25);
    double x = 1.5;
    TPExpressionStatic<double, double> plain(&x);
    plain.Assign(2.5);
    EXPECT_EQ(x, 2.5);
}

TEST(Dependences, CollectionRefusesSecondTargetAndUnknownSelection)
{
    TPDependences<double, TDimension> deps;
    TDimension a, b;
    deps.Add(a);
    EXPECT_THROW(deps.Add(a), NkBrokenCondition);
    EXPECT_EQ(deps.Deps().size(), 1u);
    double v = 0;
    deps.AddValue(v);
    EXPECT_THROW(deps.AddValue(v), NkBrokenCondition);
    EXPECT_THROW(deps.Select(&b), NkBrokenCondition);
    // The refused Select leaves nothing selected, so the AddExpression below has no dependence to
    // extend.
    EXPECT_EQ(deps.Selected(), nullptr);
    std::unique_ptr<TExpr> kept(C(1));
    EXPECT_THROW(deps.AddExpression(kept.get()), NkBrokenCondition); // it stays with the caller
    EXPECT_EQ(deps.Select(&a)->Data(), &a);
}

TEST(Dependences, NewDependenceAppliesFalse)
{
    TPDependences<double, TDimension> deps;
    TDimension a;
    a.SetAbsValue(0.7);
    deps.Add(a)->Apply();
    EXPECT_DOUBLE_EQ(a.Value(), 0.0);
}

TEST(Dependences, TermByTermGrowsOneSum)
{
    TPDependences<double, TDimension> deps;
    TDimension target, width, board;
    target.SetAbsValue(0); // parts set their dimensions absolute
    width.SetAbsValue(0.8);
    board.SetAbsValue(0.016);
    auto *dep = deps.Add(target);
    dep->SetExpression(Static<double>(width));
    // Add left the new dependence selected, so these calls extend dep. The first turns its single
    // leaf into a sum, and equal terms are not merged: 0.8 - 0.016 - 0.016 + 0.001 = 0.769, from
    // four terms.
    deps.SubtractExpression(Static<double>(board));
    deps.SubtractExpression(Static<double>(board));
    deps.AddExpression(C(0.001));
    EXPECT_EQ(TermValues(dep->Expression()).size(), 4u);
    dep->Apply();
    EXPECT_NEAR(target.Value(), 0.769, 1e-12);
}

TEST(Dependences, SharedVariablesHaveOneIndex)
{
    TPDependences<double, TDimension> deps;
    TDimension shared, first, second;
    auto *leafA = new TPExpressionStatic<double, TDimension>(&shared);
    auto *leafB = new TPExpressionStatic<double, TDimension>(&shared);
    deps.Add(first)->SetExpression(leafA);
    deps.Add(second)->SetExpression(leafB);
    TVariables variables;
    for (auto &d : deps.Deps()) d->CollectVariables(variables);
    EXPECT_EQ(variables.size(), 3u);
    EXPECT_EQ(leafA->Index(), leafB->Index());
    // The target is numbered along with the leaves: the first dependence takes 0 and 1, the second
    // finds shared already known and adds only its own target as 2.
    EXPECT_EQ(deps.Deps()[1]->VariableIndex(), 2);
}

TEST(Dependences, IfReadinessFollowsTheTakenBranch)
{
    double cond = 1, then = 0, other = 0;
    std::unique_ptr<TExpr> e(MakeIf(Static<double>(cond), Static<double>(then), Static<double>(other)));
    TVariables variables;
    e->CollectVariables(variables);
    ASSERT_EQ(variables.size(), 3u);
    // Flags follow the collected order: condition, then, other. Without the condition no branch
    // can be chosen, so two ready branches do not help.
    EXPECT_FALSE(e->IsReady({false, true, true}));
    EXPECT_TRUE(e->IsReady({true, true, false}));
    EXPECT_FALSE(e->IsReady({true, false, true}));
    cond = 0;
    // The choice reads the condition's present value, so the same flags give another answer once
    // cond is 0.
    EXPECT_TRUE(e->IsReady({true, false, true}));
}

TEST(Dependences, ChainAddedBackwardsEvaluates)
{
    TPDependences<double, TDimension> deps;
    TDimension width, inner, shelf;
    inner.SetAbsValue(0);
    shelf.SetAbsValue(0);
    width.SetAbsValue(0.8);
    inner.FName = QStringLiteral("inner");
    // shelf = inner - 0.002, added before inner = width - 2 * 0.016.
    deps.Add(shelf)->SetExpression(MakeDifference(Static<double>(inner), C(0.002)));
    deps.Add(inner)->SetExpression(MakeDifference(Static<double>(width), C(0.032)));
    // In the order added, shelf would be worked out from an inner of 0 and become -0.002. Evaluate
    // has to apply inner first: 0.8 - 0.032 = 0.768, then 0.768 - 0.002 = 0.766.
    deps.Evaluate();
    EXPECT_NEAR(inner.Value(), 0.768, 1e-12);
    EXPECT_NEAR(shelf.Value(), 0.766, 1e-12);
}

TEST(Dependences, CycleIsNamed)
{
    TPDependences<double, TDimension> deps;
    TDimension a, b;
    a.FName = QStringLiteral("a");
    b.FName = QStringLiteral("b");
    deps.Add(a)->SetExpression(Static<double>(b));
    deps.Add(b)->SetExpression(Static<double>(a));
    try {
        deps.Evaluate();
        FAIL();
    } catch (const NkError &e) {
        // Each target waits for the other, so neither can go first; the message ends with the name
        // of the one added first.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": a"))) << e.what();
    }
}

}
