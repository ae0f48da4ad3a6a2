#pragma once

// Qt's model tester over a model for as long as a ModelChecked lives: each
// fault it finds in what the model reports (its rows, indexes and data, and
// the notices before and after each change) fails the running test, with
// the tester's words.

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <memory>

namespace orbelin::test {

class ModelChecked {
public:
    explicit ModelChecked(QAbstractItemModel *model)
    {
        s_passOn = qInstallMessageHandler(&report);
        m_tester = std::make_unique<QAbstractItemModelTester>(model,
                                                              QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelChecked()
    {
        m_tester.reset();
        qInstallMessageHandler(s_passOn);
    }
    ModelChecked(const ModelChecked &) = delete;
    ModelChecked &operator=(const ModelChecked &) = delete;

private:
    // The tester tells its faults as warnings of its own category; every
    // other message goes where it went before.
    static void report(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "qt.modeltest") == 0)
            ADD_FAILURE() << "the model tester: " << message.toStdString();
        else if (s_passOn)
            s_passOn(type, context, message);
    }

    static inline QtMessageHandler s_passOn = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace orbelin::test
