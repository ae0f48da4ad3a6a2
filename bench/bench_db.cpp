// The icon database: a one-word search over the installed prebuilt database,
// and the index build over the whole catalogue.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "app_dirs.h"
#include "db.h"
#include "icon_index.h"
#include "async_helpers.h"
#include "model/settings.h"
#include "preference_store.h"
#include "register_plugins.h"

using namespace orbelin;

namespace {

using test::awaitTask;

// The routines print a line per step; the benchmark's own output should stay readable.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void useDirectory(const QString &name)
{
    _db.reset();
    platform::setDatabasesDirectoryOverride(scratch().filePath(name));
}

void BM_SearchOneWord(benchmark::State &state)
{
    useDirectory(QStringLiteral("installed"));
    // The report is printed after this function returns.
    QuietStdout quiet;
    awaitTask(copyDatabaseFromAsset());
    awaitTask(_openDatabase());
    std::size_t found = 0;
    for (auto _ : state)
        found = std::size_t(awaitTask(dbSearch(QStringLiteral("alarm"))).size());
    state.counters["results"] = double(found);
}
BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMicrosecond);

void BM_IndexBuild(benchmark::State &state)
{
    QuietStdout quiet;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        useDirectory(QStringLiteral("build%1").arg(++run));
        state.ResumeTiming();
        awaitTask(makeIndex(), 10 * 60 * 1000);
    }
    state.counters["icons"] = double(iconIndex().size());
    state.counters["icons/s"] =
        benchmark::Counter(double(iconIndex().size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    platform::PreferenceStore::setFilePathForTesting(scratch().filePath(QStringLiteral("preferences.ini")));
    awaitTask(Settings::loadSettings());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
