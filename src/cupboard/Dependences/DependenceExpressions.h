/*
 * Computes values that depend on one another. Each dependence owns an expression tree and points
 * at the variable it writes; the leaves point at the variables they read, and neither owns them,
 * so the variables must outlive both. Evaluate first has the trees register their variables in one
 * list, which gives each address an index, then applies the dependences whose inputs are final
 * until none is left. Indexes kept in leaves and dependences belong to the latest registration, so
 * CollectVariables must run before IsReady. The Make functions build trees from raw pointers and
 * pass ownership upwards.
 */
#pragma once
// How a value of a cabinet follows other values: a dependence ties a target (a dimension or a
// plain double of a part) to an expression tree whose leaves read dimensions, doubles or
// constants. The cabinet keeps them as a description; a solver registers the variables,
// evaluates in readiness order and applies.
#include "cupboard/Dimensions/DimensionGroups.h"
#include "framework/Error.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace Dependences {

// Addresses of the variables registered together; a leaf's index points into it.
using TVariables = std::vector<const void *>;
// One flag per registered variable: the variable holds its final value.
using TReady = std::vector<bool>;

// An address gets one index however often it is met, which is how a leaf sees the flag of the
// dependence that writes its variable. With {A, B} listed, B returns 1 and C is appended as 2.
inline int FindOrAppend(TVariables &variables, const void *address)
{
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (variables[i] == address) return static_cast<int>(i);
    variables.push_back(address);
    return static_cast<int>(variables.size() - 1);
}

inline bool FlagAt(const TReady &ready, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < ready.size() && ready[index];
}

// Reading and writing a variable of either kind.
inline double ReadVariable(const TDimension &d) { return d.Value(); }
inline double ReadVariable(const double &d) { return d; }
// Goes through SetValue, so a relative dimension keeps its mode and takes a new factor: writing 50
// over a base of 200 stores 0.25.
inline void WriteVariable(TDimension &d, double v) { d.SetValue(v); }
inline void WriteVariable(double &d, double v) { d = v; }

// Value is final only once IsReady is true for the current flags. Deleting a node deletes its
// whole subtree, so a node may hang in one tree only.
template <class T> class TPAExpression {
public:
    virtual T Value() const = 0;
    virtual void CollectVariables(TVariables &variables) = 0;
    virtual bool IsReady(const TReady &ready) const = 0;
    virtual ~TPAExpression() = default;
};

template <class T> using TPExpressionPtr = std::unique_ptr<TPAExpression<T>>;

template <class T, class V> class TPExpressionStatic : public TPAExpression<T> {
public:
    explicit TPExpressionStatic(V *variable) : FVariable(variable) {}
    T Value() const override { return static_cast<T>(ReadVariable(*FVariable)); }
    void CollectVariables(TVariables &variables) override { FIndex = FindOrAppend(variables, FVariable); }
    bool IsReady(const TReady &ready) const override { return FlagAt(ready, FIndex); }
    void Assign(T value) { WriteVariable(*FVariable, static_cast<double>(value)); }
    int Index() const { return FIndex; }

private:
    V *FVariable;
    int FIndex = 0;
};

// C is the type kept and T the type handed out: an int C assigned 2.7 keeps 2 and reads as 2, a
// bool C turns nonzero into true and reads as 1.
template <class T, class C> class TPExpressionConst : public TPAExpression<T> {
public:
    explicit TPExpressionConst(C value) : FValue(value) {}
    T Value() const override { return static_cast<T>(FValue); }
    void CollectVariables(TVariables &) override {}
    bool IsReady(const TReady &) const override { return true; }
    void Assign(T value)
    {
        if constexpr (std::is_same_v<C, bool>) FValue = value != 0.0;
        else FValue = static_cast<C>(value); // float rounds, int truncates toward zero
    }
    C Stored() const { return FValue; }

private:
    C FValue;
};

// Adds up in double and converts to T once at the end. Without terms it is 0 and ready. Terms 600,
// 16 and 16 with coefficients 1, -1 and -1 give 568.
template <class T> class TPExpressionSum : public TPAExpression<T> {
public:
    struct TTerm {
        TPExpressionPtr<T> Expression;
        double Coefficient;
    };
    void AddTerm(TPAExpression<T> *e, double coefficient) { FTerms.push_back({TPExpressionPtr<T>(e), coefficient}); }
    T Value() const override
    {
        double sum = 0.0;
        for (const TTerm &t : FTerms) sum += static_cast<double>(t.Expression->Value()) * t.Coefficient;
        return static_cast<T>(sum);
    }
    void CollectVariables(TVariables &variables) override
    {
        for (TTerm &t : FTerms) t.Expression->CollectVariables(variables);
    }
    bool IsReady(const TReady &ready) const override
    {
        for (const TTerm &t : FTerms)
            if (!t.Expression->IsReady(ready)) return false;
        return true;
    }
    const std::vector<TTerm> &Terms() const { return FTerms; }

private:
    std::vector<TTerm> FTerms;
};

// Two owned operands, collected and tested left then right.
template <class T> class TPExpressionBinary : public TPAExpression<T> {
public:
    TPExpressionBinary(TPAExpression<T> *left, TPAExpression<T> *right) : FLeft(left), FRight(right) {}
    void CollectVariables(TVariables &variables) override
    {
        FLeft->CollectVariables(variables);
        FRight->CollectVariables(variables);
    }
    bool IsReady(const TReady &ready) const override { return FLeft->IsReady(ready) && FRight->IsReady(ready); }

protected:
    TPExpressionPtr<T> FLeft, FRight;
};

template <class T> class TPExpressionMult : public TPExpressionBinary<T> {
public:
    TPExpressionMult(TPAExpression<T> *left, TPAExpression<T> *right, bool divide = false)
        : TPExpressionBinary<T>(left, right), FDivide(divide) {}
    T Value() const override
    {
        return FDivide ? this->FLeft->Value() / this->FRight->Value() : this->FLeft->Value() * this->FRight->Value();
    }

private:
    uint8_t FDivide;
};

// A nonzero operand counts as true. Readiness too asks for both sides, even when the left one is
// already 0.
template <class T> class TPExpressionAnd : public TPExpressionBinary<T> {
public:
    using TPExpressionBinary<T>::TPExpressionBinary;
    T Value() const override
    {
        const bool left = this->FLeft->Value() != 0.0;
        const bool right = this->FRight->Value() != 0.0; // both sides are always evaluated
        return left && right ? 1.0 : 0.0;
    }
};

// Strict: equal operands give 0, and so does MakeLess, which is this node with its operands
// swapped.
template <class T> class TPExpressionBigger : public TPExpressionBinary<T> {
public:
    using TPExpressionBinary<T>::TPExpressionBinary;
    T Value() const override { return this->FLeft->Value() > this->FRight->Value() ? 1.0 : 0.0; }
};

// With a NaN operand the comparison is false, so this node returns its left side and
// TPExpressionMax its right.
template <class T> class TPExpressionMin : public TPExpressionBinary<T> {
public:
    using TPExpressionBinary<T>::TPExpressionBinary;
    T Value() const override
    {
        const T l = this->FLeft->Value(), r = this->FRight->Value();
        return l > r ? r : l;
    }
};

template <class T> class TPExpressionMax : public TPExpressionBinary<T> {
public:
    using TPExpressionBinary<T>::TPExpressionBinary;
    T Value() const override
    {
        const T l = this->FLeft->Value(), r = this->FRight->Value();
        return l >= r ? l : r;
    }
};

// Only the condition and the branch it picks need to be ready, so two dependences may read each
// other's targets in branches that are not taken at the same time.
template <class T> class TPExpressionIf : public TPAExpression<T> {
public:
    TPExpressionIf(TPAExpression<T> *condition, TPAExpression<T> *then, TPAExpression<T> *otherwise)
        : FCondition(condition), FThen(then), FElse(otherwise) {}
    T Value() const override { return FCondition->Value() != 0.0 ? FThen->Value() : FElse->Value(); }
    void CollectVariables(TVariables &variables) override
    {
        // Both branches register, since the condition's final value is not known yet at this
        // point.
        FCondition->CollectVariables(variables);
        FThen->CollectVariables(variables);
        FElse->CollectVariables(variables);
    }
    bool IsReady(const TReady &ready) const override
    {
        // Must come first: a condition still waiting for its inputs could pick the wrong branch.
        if (!FCondition->IsReady(ready)) return false;
        return FCondition->Value() != 0.0 ? FThen->IsReady(ready) : FElse->IsReady(ready);
    }

private:
    TPExpressionPtr<T> FCondition, FThen, FElse;
};

// Node makers: each takes ownership of the nodes it is given.
template <class T> TPAExpression<T> *MakeSum(TPAExpression<T> *a, TPAExpression<T> *b)
{
    // A sum grows in place instead of nesting: (x + y) and z give one sum of x, y, z. The result
    // may therefore be a or b itself, and the caller must go on with the returned pointer.
    if (auto *sum = dynamic_cast<TPExpressionSum<T> *>(a)) {
        sum->AddTerm(b, 1.0);
        return sum;
    }
    if (auto *sum = dynamic_cast<TPExpressionSum<T> *>(b)) {
        sum->AddTerm(a, 1.0);
        return sum;
    }
    auto *sum = new TPExpressionSum<T>;
    sum->AddTerm(a, 1.0);
    sum->AddTerm(b, 1.0);
    return sum;
}

template <class T> TPAExpression<T> *MakeDifference(TPAExpression<T> *a, TPAExpression<T> *b)
{
    // Only a may grow. A sum in b has to stay one term, since the coefficient -1 must cover all of
    // it: 10 - (3 + 2) is kept as 10 * 1 + 5 * -1 = 5.
    if (auto *sum = dynamic_cast<TPExpressionSum<T> *>(a)) {
        sum->AddTerm(b, -1.0);
        return sum;
    }
    auto *sum = new TPExpressionSum<T>;
    sum->AddTerm(a, 1.0);
    sum->AddTerm(b, -1.0);
    return sum;
}

template <class T, class C> TPAExpression<T> *MakeProduct(TPAExpression<T> *e, C c)
{
    static_assert(std::is_same_v<C, double> || std::is_same_v<C, bool>);
    return new TPExpressionMult<T>(e, new TPExpressionConst<T, C>(c));
}
template <class T, class C> TPAExpression<T> *MakeProduct(C c, TPAExpression<T> *e) { return MakeProduct<T, C>(e, c); }

template <class T> TPAExpression<T> *MakeMax(TPAExpression<T> *a, TPAExpression<T> *b) { return new TPExpressionMax<T>(a, b); }
template <class T> TPAExpression<T> *MakeMin(TPAExpression<T> *a, TPAExpression<T> *b) { return new TPExpressionMin<T>(a, b); }
template <class T> TPAExpression<T> *MakeBigger(TPAExpression<T> *a, TPAExpression<T> *b) { return new TPExpressionBigger<T>(a, b); }
template <class T> TPAExpression<T> *MakeLess(TPAExpression<T> *a, TPAExpression<T> *b) { return new TPExpressionBigger<T>(b, a); }
template <class T> TPAExpression<T> *MakeAnd(TPAExpression<T> *a, TPAExpression<T> *b) { return new TPExpressionAnd<T>(a, b); }
template <class T> TPAExpression<T> *MakeIf(TPAExpression<T> *c, TPAExpression<T> *t, TPAExpression<T> *e)
{
    return new TPExpressionIf<T>(c, t, e);
}

// Leaves of the two variable kinds and of constants.
template <class T> TPAExpression<T> *Static(TDimension &d) { return new TPExpressionStatic<T, TDimension>(&d); }
template <class T> TPAExpression<T> *Static(double &d) { return new TPExpressionStatic<T, double>(&d); }
template <class T, class C> TPAExpression<T> *Const(C c) { return new TPExpressionConst<T, C>(c); }

// Hides whether the target is a dimension or a double, so both kinds share one list. The address
// from Data identifies the target.
template <class T> class TPDependenceA {
public:
    virtual const void *Data() const = 0;
    virtual void Apply() = 0;
    virtual bool IsReady(const TReady &ready) const = 0;
    virtual int VariableIndex() const = 0;
    virtual void CollectVariables(TVariables &variables) = 0;
    virtual void SetExpression(TPAExpression<T> *e) = 0;
    virtual void AddExpression(TPAExpression<T> *e) = 0;
    virtual void SubtractExpression(TPAExpression<T> *e) = 0;
    virtual ~TPDependenceA() = default;
};

template <class T, class V> class TPDependence : public TPDependenceA<T> {
public:
    // Starts as the constant false, which reads as 0: applied untouched it writes 0, and a first
    // AddExpression(e) yields 0 + e.
    explicit TPDependence(V *target) : FTarget(target), FExpression(new TPExpressionConst<T, bool>(false)) {}
    const void *Data() const override { return FTarget; }
    void Apply() override { WriteVariable(*FTarget, static_cast<double>(FExpression->Value())); }
    bool IsReady(const TReady &ready) const override { return FExpression->IsReady(ready); }
    int VariableIndex() const override { return FIndex; }
    void CollectVariables(TVariables &variables) override
    {
        // A target that occurs in its own tree gets the same index here as its leaf, so it waits
        // for itself and Evaluate fails if that leaf is needed.
        FExpression->CollectVariables(variables);
        FIndex = FindOrAppend(variables, FTarget);
    }
    void SetExpression(TPAExpression<T> *e) override { FExpression.reset(e); }
    void AddExpression(TPAExpression<T> *e) override { Grow(MakeSum(FExpression.get(), e)); }
    void SubtractExpression(TPAExpression<T> *e) override { Grow(MakeDifference(FExpression.get(), e)); }
    const TPAExpression<T> *Expression() const { return FExpression.get(); }

private:
    // The makers took the old tree in (as a term, or as the sum that grew).
    void Grow(TPAExpression<T> *grown)
    {
        if (grown != FExpression.get()) {
            // The old tree is now a term inside the grown one; reset without release would delete
            // it there.
            FExpression.release();
            FExpression.reset(grown);
        }
    }

    V *FTarget;
    TPExpressionPtr<T> FExpression;
    int FIndex = 0;
};

template <class T, class V> class TPDependences;

// Owns the dependences and keeps one of them selected, the one last added or chosen with Select;
// AddExpression and SubtractExpression act on that one.
template <class T> class TPDependences<T, TDimension> {
public:
    TPDependences() = default;
    TPDependences(const TPDependences &) = delete;
    TPDependences &operator=(const TPDependences &) = delete;

    TPDependence<T, TDimension> *Add(TDimension &target) { return Append(new TPDependence<T, TDimension>(&target), &target); }
    TPDependence<T, double> *AddValue(double &target) { return Append(new TPDependence<T, double>(&target), &target); }

    TPDependenceA<T> *Select(const void *target)
    {
        // Repeated calls for one target skip the search. A miss leaves nothing selected when the
        // check is reached.
        if (FSelected && FSelected->Data() == target) return FSelected;
        FSelected = nullptr;
        for (auto &d : FDeps)
            if (d->Data() == target) {
                FSelected = d.get();
                break;
            }
        NK_CHECK_TEXT(FSelected, "FSelected");
        return FSelected;
    }
    void AddExpression(TPAExpression<T> *e)
    {
        NK_CHECK_TEXT(FSelected, "FSelected");
        FSelected->AddExpression(e);
    }
    void SubtractExpression(TPAExpression<T> *e)
    {
        NK_CHECK_TEXT(FSelected, "FSelected");
        FSelected->SubtractExpression(e);
    }
    // Every dependence and intermediate value goes.
    void Clear()
    {
        // FSelected points into FDeps, and the references from NewValue point into FValues, so
        // none of them may be used after this.
        FSelected = nullptr;
        FDeps.clear();
        FValues.clear();
    }
    // An intermediate result living as long as the collection.
    double &NewValue() { return FValues.emplace_back(0.0); }

    // One evaluation in readiness order: a variable no dependence targets is ready from the
    // start, a target once its dependence is applied. A dependence that never becomes ready
    // raises a failure naming its target (the dimension's name, or its index in the list).
    void Evaluate()
    {
        TVariables variables;
        for (auto &d : FDeps) d->CollectVariables(variables);
        // The list must be complete before the flags are sized. All start true, then each target
        // is cleared; a leaf on a plain input is thus ready at once.
        TReady ready(variables.size(), true);
        for (auto &d : FDeps) ready[d->VariableIndex()] = false;
        std::vector<TPDependenceA<T> *> left;
        for (auto &d : FDeps) left.push_back(d.get());
        while (!left.empty()) {
            bool progressed = false;
            // Flags set in a pass count for the rest of it. With B = f(A) listed before A = f(x),
            // the first pass skips B and applies A, the second applies B.
            for (auto it = left.begin(); it != left.end();) {
                if ((*it)->IsReady(ready)) {
                    (*it)->Apply();
                    ready[(*it)->VariableIndex()] = true;
                    it = left.erase(it);
                    progressed = true;
                } else {
                    ++it;
                }
            }
            // A pass without progress changes no flag, so further passes would not help. Targets
            // already applied keep their new values.
            if (!progressed) throw NkError(QStringLiteral("Зависимость не вычисляется: ") + TargetName(left.front()));
        }
    }

    const std::vector<std::unique_ptr<TPDependenceA<T>>> &Deps() const { return FDeps; }
    TPDependenceA<T> *Selected() const { return FSelected; }

private:
    QString TargetName(const TPDependenceA<T> *d) const
    {
        if (auto *dim = dynamic_cast<const TPDependence<T, TDimension> *>(d))
            if (!static_cast<const TDimension *>(dim->Data())->FName.isEmpty())
                return static_cast<const TDimension *>(dim->Data())->FName;
        for (std::size_t i = 0; i < FDeps.size(); ++i)
            if (FDeps[i].get() == d) return QString::number(i);
        return QString();
    }

    template <class D> D *Append(D *raw, const void *target)
    {
        // Takes ownership before the check, so a refused duplicate is freed if the check throws.
        std::unique_ptr<D> d(raw);
        // One writer per variable: a second dependence on the same target would share its flag,
        // and readers would go ahead after the first.
        for (auto &existing : FDeps) NK_CHECK_TEXT(existing->Data() != target, "FDeps[Ct]->Data() != &_Data");
        FDeps.push_back(std::move(d));
        FSelected = raw;
        return raw;
    }

    std::vector<std::unique_ptr<TPDependenceA<T>>> FDeps;
    TPDependenceA<T> *FSelected = nullptr;
    std::deque<double> FValues; // stable addresses
};

}
