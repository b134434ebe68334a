/*
 * Fills the work table from the work lines and computes its columns with user scripts, and checks
 * column definitions before they are used. Columns from index 2 on are computed: a number column
 * supplies a constant, the others run a script that leaves its result in the variable named after
 * the column. Both the computation and the check enter the names into the engine through the same
 * helper, so scripts meet the same set of names in each.
 */
#include "pricing/WorkTable.h"

#include "framework/Cp1251.h"
#include "framework/NumberFormat.h"
#include "scripting/ScriptEngine.h"

#include <cmath>

namespace Pricing {

namespace WorkTableCompute {

const QString CountName = QStringLiteral("Count");
const QString CostName = QStringLiteral("Cost");

QStringList BlockLines(const QString &script)
{
    return {QStringLiteral("{"), script, QStringLiteral("}")};
}

// The names of the own columns and "Cost" (index 2 on) as the scripts see them.
void AddColumnNames(Scripting::TScriptEngine &engine, const std::vector<FIELDSETTINGS> &columns, double count,
                    bool numbersAsOne)
{
    // Count is a constant for the scripts, like the number columns; only script columns are
    // variables that a script can leave its result in.
    engine.AddConstant(CountName, count);
    for (std::size_t i = 2; i < columns.size(); ++i) {
        const FIELDSETTINGS &c = columns[i];
        if (c.Type == FIELDSETTINGS::Number) engine.AddConstant(c.Name, numbersAsOne ? 1.0 : double(c.Value));
        else engine.AddVariable(c.Name, numbersAsOne ? 1.0 : double(0.0f));
    }
}

bool HasHighByte(const QString &text)
{
    for (const char b : Cp1251::FromString(text))
        if (static_cast<unsigned char>(b) > 128) return true;
    return false;
}

QString Quoted(const char *lead, const QString &text)
{
    return QString::fromUtf8(lead) + QStringLiteral("(\"") + text + QStringLiteral("\")");
}

}

// Rounds to three decimals: 2.3456 becomes 2345.6 thousandths, then 2346, then 2.346. In the
// default rounding mode an exact half goes to the even neighbour.
double RoundTo3(double value)
{
    return std::nearbyint(value / 0.001) * 0.001;
}

void TWorkTable::BuildFields(const CWorkCalculatedSetiings &settings)
{
    // Settings without columns leave the table as it was, the Open flag included.
    if (settings.Fields.empty()) return;
    Fields.clear();
    Records.clear();
    for (const FIELDSETTINGS &f : settings.Fields) Fields.push_back({f.Name, f.Type == FIELDSETTINGS::Number});
    Open = true;
}

// Finds a column by name regardless of case, the first match winning; -1 when there is none, which
// callers must test before indexing.
int TWorkTable::Field(const QString &name) const
{
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

QString TWorkTable::Text(std::size_t record, int field) const
{
    if (record >= Records.size() || field < 0 || field >= static_cast<int>(Fields.size())) return {};
    const QVariant &v = Records[record][static_cast<std::size_t>(field)];
    // Numbers are formatted here; a cell that was never filled is an invalid variant and comes out
    // as empty text.
    if (v.typeId() == QMetaType::Double) return NumberFormat::FloatToStr(v.toDouble());
    return v.toString();
}

// Adds up the Cost column in single precision, reading text cells by their leading number. A
// closed table or one without that column totals 0.
float TWorkTable::CostTotal() const
{
    const int cost = Field(WorkTableCompute::CostName);
    if (!Open || cost < 0) return 0;
    float sum = 0;
    for (const auto &r : Records) {
        const QVariant &v = r[static_cast<std::size_t>(cost)];
        sum += static_cast<float>(v.typeId() == QMetaType::Double ? v.toDouble() : NumberFormat::LeadingNumber(v.toString()));
    }
    return sum;
}

void ComputeWorkTable(const std::vector<CWorkTableData> &lines, const CWorkCalculatedSetiings &settings,
                      Scripting::TScriptEngine &engine, TWorkTable &table,
                      const std::function<void(const QString &)> &report)
{
    using namespace WorkTableCompute;
    if (lines.empty()) return;
    table.BuildFields(settings);
    if (!table.Open) return;
    const std::vector<FIELDSETTINGS> &columns = settings.Fields;
    const int nameField = table.Field(QStringLiteral("Name")), countField = table.Field(CountName),
              costField = table.Field(CostName);
    for (const CWorkTableData &line : lines) {
        std::vector<QVariant> record(table.Fields.size());
        // Text cells start as empty strings, while number cells stay invalid until a value is
        // stored.
        for (std::size_t i = 0; i < record.size(); ++i)
            if (!table.Fields[i].IsNumber) record[i] = QString();
        if (nameField >= 0) record[std::size_t(nameField)] = line.Name;
        if (countField >= 0) record[std::size_t(countField)] = RoundTo3(line.Count);
        // Cost starts at zero in the column's own kind, so the cell still holds a readable number
        // when its script fails.
        if (costField >= 0) record[std::size_t(costField)] = table.Fields[std::size_t(costField)].IsNumber ? QVariant(0.0) : QVariant(QStringLiteral("0"));
        table.Records.push_back(std::move(record));
    }

    // Each script is compiled once; a column that fails is reported once, not per record.
    engine.Clear();
    // Indexed like the columns, so the first two entries stay unused.
    std::vector<QJSValue> programs(columns.size());
    std::vector<bool> failed(columns.size(), false);
    for (std::size_t i = 2; i < columns.size(); ++i) {
        if (columns[i].Type == FIELDSETTINGS::Number) continue;
        engine.SetLines(BlockLines(columns[i].ScriptText));
        if (engine.Compile()) programs[i] = engine.Program();
        else {
            failed[i] = true;
            if (report) report(engine.ErrorText());
        }
    }
    for (auto &record : table.Records) {
        // Names are entered anew for each record, so that its own count applies and the script
        // variables start from 0 again.
        engine.ClearNames();
        // This is the count already rounded to three decimals, so scripts calculate with the
        // figure the table shows.
        const double count = countField >= 0 ? record[std::size_t(countField)].toDouble() : 0;
        AddColumnNames(engine, columns, count, false);
        // Columns run in definition order over shared names: a script can read the results of the
        // columns before it, while those after it still hold 0.
        for (std::size_t i = 2; i < columns.size(); ++i) {
            if (failed[i]) continue;
            if (columns[i].Type != FIELDSETTINGS::Number) {
                engine.Use(programs[i]);
                if (!engine.Run()) {
                    // Switches the column off for the remaining records as well. Records already
                    // done keep their values, and this one keeps its starting cell.
                    failed[i] = true;
                    if (report) report(engine.ErrorText());
                    continue;
                }
            }
            const int field = table.Field(columns[i].Name);
            if (field < 0) continue;
            // Number columns arrive here without a run, and their constant is read back and
            // rounded in the same way.
            const double value = RoundTo3(engine.Value(columns[i].Name));
            record[std::size_t(field)] = table.Fields[std::size_t(field)].IsNumber ? QVariant(value)
                                                                                   : QVariant(NumberFormat::FloatToStr(value));
        }
    }
}

TColumnsCheck CheckWorkColumns(const std::vector<FIELDSETTINGS> &rows, Scripting::TScriptEngine &engine)
{
    using namespace WorkTableCompute;
    const std::size_t n = rows.size();
    // The first two rows and the last are not examined themselves, but the inner loop compares
    // with every row, so a column that repeats one of their names is still found.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        const FIELDSETTINGS &r = rows[i];
        if (HasHighByte(r.Name))
            return {int(i), Quoted("Наименование поля базы данных не может содержать русских символов ", r.Name)};
        if (r.Type == FIELDSETTINGS::Script && HasHighByte(r.ScriptText))
            return {int(i), Quoted("Скрипт не может содержать русских символов ", r.ScriptText)};
        for (std::size_t j = 0; j < n; ++j)
            if (j != i && rows[j].Name.toUpper() == r.Name.toUpper())
                return {int(std::max(i, j)), Quoted("База данных не может содержать два поля с одинаковым наименованием ", r.Name)};
    }
    // Every column is known while a script is checked, so one may use a column defined after
    // it. A check run besides the compile finds a misspelt name, which would fail every line.
    for (std::size_t i = 2; i < n; ++i) {
        // This pass includes the last row, so a script there is compiled and run too.
        if (rows[i].Type != FIELDSETTINGS::Script) continue;
        engine.Clear();
        // Entered again for each script after the clear, with 1 for every name, so what one script
        // assigns does not reach the next check.
        AddColumnNames(engine, rows, 1.0, true);
        engine.SetLines(BlockLines(rows[i].ScriptText));
        if (!engine.Compile() || !engine.Run())
            return {int(i), QStringLiteral("Ошибка скрипта (") + engine.ErrorText() + QStringLiteral(")")};
    }
    return {};
}

}
