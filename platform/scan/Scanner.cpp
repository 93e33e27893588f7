#include "platform/scan/Scanner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace scan {

namespace {

// SANE is not thread-safe: one worker calls it at a time, a worker given up on that is still
// inside a call included.
std::mutex &SaneGate()
{
    static std::mutex gate;
    return gate;
}

std::atomic<int> GivenUp{0};

} // namespace

// What the owner and its worker share; it lives as long as either needs it, so that a worker
// given up on never reaches an owner that is gone.
struct TScanner::TShared {
    std::mutex Mutex; // guards Owner and Continues
    std::condition_variable Wake;
    TScanner *Owner = nullptr; // null once the owner is gone or has given this worker up
    int Continues = 0;
    std::atomic<bool> Cancel{false};
    std::unique_ptr<TSaneSession> Session; // made, used and destroyed on the worker

    TSaneSession &Sane()
    {
        if (!Session)
            Session = std::make_unique<TSaneSession>();
        return *Session;
    }
    // Hands `fn` to the owner's thread, unless the owner is gone or gave this worker up;
    // `last`: the answer that ends the owner's wait number `wait`.
    void Reply(uint64_t wait, bool last, std::function<void()> fn)
    {
        std::lock_guard lock(Mutex);
        if (!Owner)
            return;
        TScanner *owner = Owner;
        const TShared *from = this;
        QMetaObject::invokeMethod(owner, [owner, from, wait, last, fn = std::move(fn)] {
            if (owner->Shared_.get() != from)
                return; // posted just before the give-up
            if (last && owner->WaitNumber_ == wait)
                owner->GiveUpWait_ = nullptr;
            fn();
        }, Qt::QueuedConnection);
    }
    void Disown()
    {
        std::lock_guard lock(Mutex);
        Owner = nullptr;
        Cancel = true;
        Wake.notify_all();
    }
};

struct TScanner::TWorker {
    QThread *Thread = nullptr;
    QObject *Context = nullptr; // lives on the worker
};

namespace {

// Workers given up on: their thread may never come back from SANE, so they are never
// destroyed; kept here so that they stay reachable to the end.
void Bury(QThread *thread, QObject *context)
{
    static std::mutex m;
    static std::vector<std::pair<QThread *, QObject *>> graves;
    std::lock_guard lock(m);
    graves.emplace_back(thread, context);
    ++GivenUp;
}

} // namespace

TScanner::TScanner(QObject *parent) : QObject(parent)
{
    StartWorker();
}

void TScanner::StartWorker()
{
    Shared_ = std::make_shared<TShared>();
    Shared_->Owner = this;
    Worker_ = std::make_unique<TWorker>();
    Worker_->Thread = new QThread; // never a child: a worker given up on outlives its owner
    Worker_->Thread->setObjectName(QStringLiteral("scanner"));
    Worker_->Context = new QObject;
    Worker_->Context->moveToThread(Worker_->Thread);
    connect(Worker_->Thread, &QThread::finished, Worker_->Context, &QObject::deleteLater);
    Worker_->Thread->start();
}

void TScanner::EndWorker()
{
    Shared_->Disown();
    // The worker's last job: the session goes on the thread that made it, then the thread ends.
    QMetaObject::invokeMethod(Worker_->Context, [shared = Shared_] {
        std::lock_guard gate(SaneGate());
        shared->Session.reset();
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
}

TScanner::~TScanner()
{
    EndWorker();
    if (Worker_->Thread->wait(EndLimitMs))
        delete Worker_->Thread;
    else
        Bury(Worker_->Thread, Worker_->Context);
}

void TScanner::GiveUp()
{
    EndWorker();
    Bury(Worker_->Thread, Worker_->Context);
    StartWorker();
    ++WaitNumber_;
    const std::function<void()> answer = std::move(GiveUpWait_);
    GiveUpWait_ = nullptr;
    if (answer)
        answer();
}

int TScanner::WorkersGivenUp()
{
    return GivenUp;
}

void TScanner::Post(std::function<void(TSaneSession &, TShared &)> job)
{
    QMetaObject::invokeMethod(Worker_->Context, [shared = Shared_, job = std::move(job)] {
        std::lock_guard gate(SaneGate());
        if (job)
            job(shared->Sane(), *shared);
    }, Qt::QueuedConnection);
}

void TScanner::BeginWait(const std::function<void()> &answer)
{
    ++WaitNumber_;
    GiveUpWait_ = answer;
}

void TScanner::ListDevices(std::function<void(std::vector<TScanDevice>)> done)
{
    BeginWait([done] { done({}); });
    const uint64_t wait = WaitNumber_;
    Post([wait, done](TSaneSession &s, TShared &sh) {
        auto list = s.Devices();
        sh.Reply(wait, true, [done, list = std::move(list)] { done(list); });
    });
    QTimer::singleShot(AnswerLimitMs, this, [this, wait] {
        if (WaitNumber_ == wait && GiveUpWait_)
            GiveUp();
    });
}

void TScanner::Open(const std::string &name, std::function<void(int, std::vector<TScanOption>)> done)
{
    BeginWait([done] { done(kGivenUp, {}); });
    const uint64_t wait = WaitNumber_;
    Post([wait, name, done](TSaneSession &s, TShared &sh) {
        const int st = s.Open(name);
        std::vector<TScanOption> opts;
        if (st == ssGood)
            opts = s.Options();
        sh.Reply(wait, true, [done, st, opts = std::move(opts)] { done(st, opts); });
    });
    QTimer::singleShot(AnswerLimitMs, this, [this, wait] {
        if (WaitNumber_ == wait && GiveUpWait_)
            GiveUp();
    });
}

void TScanner::Acquire(const TOptionValues &options, bool batch, std::function<void(TScannedPage)> onPage,
                       std::function<void(int, int)> done)
{
    {
        std::lock_guard lock(Shared_->Mutex);
        Shared_->Continues = 0;
    }
    Shared_->Cancel = false;
    PagesDelivered_ = 0;
    BeginWait([this, done] { done(kGivenUp, PagesDelivered_); });
    const uint64_t wait = WaitNumber_;
    Post([this, wait, options, batch, onPage, done](TSaneSession &s, TShared &sh) {
        for (const auto &[name, value] : options)
            s.SetOption(name, value);
        int pages = 0;
        int st = ssGood;
        for (;;) {
            TScannedPage page;
            page.Bitmap = std::make_shared<TPxBitmap>();
            st = s.ScanPage(*page.Bitmap, page.Dpi, &sh.Cancel);
            if (st != ssGood)
                break;
            ++pages;
            sh.Reply(wait, false, [this, onPage, page] {
                ++PagesDelivered_;
                onPage(page);
            });
            // The owner's pause: wait until it lets the next page come.
            std::unique_lock lock(sh.Mutex);
            sh.Wake.wait(lock, [&sh] { return sh.Continues > 0 || sh.Cancel; });
            if (sh.Continues > 0)
                --sh.Continues;
            if (sh.Cancel) {
                st = ssCancelled;
                break;
            }
            if (!batch)
                break;
        }
        // The answer first: stopping the device may take the backend its time.
        sh.Reply(wait, true, [done, st, pages] { done(st, pages); });
        s.Cancel();
    });
}

void TScanner::Continue()
{
    std::lock_guard lock(Shared_->Mutex);
    ++Shared_->Continues;
    Shared_->Wake.notify_all();
}

void TScanner::Cancel()
{
    {
        std::lock_guard lock(Shared_->Mutex);
        Shared_->Cancel = true;
        Shared_->Wake.notify_all();
    }
    if (!GiveUpWait_)
        return;
    const uint64_t wait = WaitNumber_;
    QTimer::singleShot(CancelLimitMs, this, [this, wait] {
        if (WaitNumber_ == wait && GiveUpWait_)
            GiveUp();
    });
}

void TScanner::CloseDevice()
{
    Post([](TSaneSession &s, TShared &) { s.Close(); });
}

std::vector<TScanDevice> TScanner::ListDevicesWait()
{
    QEventLoop loop;
    std::vector<TScanDevice> out;
    bool finished = false;
    ListDevices([&](std::vector<TScanDevice> list) {
        out = std::move(list);
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return out;
}

int TScanner::OpenWait(const std::string &name, std::vector<TScanOption> *options)
{
    QEventLoop loop;
    int status = ssInval;
    bool finished = false;
    Open(name, [&](int st, std::vector<TScanOption> opts) {
        status = st;
        if (options)
            *options = std::move(opts);
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return status;
}

} // namespace scan
