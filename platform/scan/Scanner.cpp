#include "platform/scan/Scanner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace scan {

TScanner::TScanner(QObject *parent) : QObject(parent)
{
    Thread_ = new QThread(this);
    Thread_->setObjectName(QStringLiteral("scanner"));
    Context_ = new QObject;
    Context_->moveToThread(Thread_);
    connect(Thread_, &QThread::finished, Context_, &QObject::deleteLater);
    Thread_->start();
}

TScanner::~TScanner()
{
    Cancel();
    // The session goes on the worker that made it, after whatever job runs.
    Post([this](TSaneSession &) { Session_.reset(); });
    Thread_->quit();
    Thread_->wait();
}

TSaneSession &TScanner::Session()
{
    if (!Session_)
        Session_ = std::make_unique<TSaneSession>();
    return *Session_;
}

void TScanner::Post(std::function<void(TSaneSession &)> job)
{
    QMetaObject::invokeMethod(Context_, [this, job = std::move(job)] {
        if (job)
            job(Session());
    }, Qt::QueuedConnection);
}

void TScanner::Reply(std::function<void()> fn)
{
    QPointer<TScanner> self(this);
    QMetaObject::invokeMethod(this, [self, fn = std::move(fn)] {
        if (self)
            fn();
    }, Qt::QueuedConnection);
}

void TScanner::ListDevices(std::function<void(std::vector<TScanDevice>)> done)
{
    Post([this, done](TSaneSession &s) {
        auto list = s.Devices();
        Reply([done, list = std::move(list)] { done(list); });
    });
}

void TScanner::Open(const std::string &name, std::function<void(int, std::vector<TScanOption>)> done)
{
    Post([this, name, done](TSaneSession &s) {
        const int st = s.Open(name);
        std::vector<TScanOption> opts;
        if (st == ssGood)
            opts = s.Options();
        Reply([done, st, opts = std::move(opts)] { done(st, opts); });
    });
}

void TScanner::Acquire(const TOptionValues &options, bool batch, std::function<void(TScannedPage)> onPage,
                       std::function<void(int, int)> done)
{
    {
        std::lock_guard lock(Mutex_);
        Continues_ = 0;
    }
    Cancel_ = false;
    Post([this, options, batch, onPage, done](TSaneSession &s) {
        for (const auto &[name, value] : options)
            s.SetOption(name, value);
        int pages = 0;
        int st = ssGood;
        for (;;) {
            TScannedPage page;
            page.Bitmap = std::make_shared<TPxBitmap>();
            st = s.ScanPage(*page.Bitmap, page.Dpi, &Cancel_);
            if (st != ssGood)
                break;
            ++pages;
            Reply([onPage, page] { onPage(page); });
            // The owner's pause: wait until it lets the next page come.
            std::unique_lock lock(Mutex_);
            Wake_.wait(lock, [this] { return Continues_ > 0 || Cancel_; });
            if (Continues_ > 0)
                --Continues_;
            if (Cancel_) {
                st = ssCancelled;
                break;
            }
            if (!batch)
                break;
        }
        s.Cancel();
        Reply([done, st, pages] { done(st, pages); });
    });
}

void TScanner::Continue()
{
    std::lock_guard lock(Mutex_);
    ++Continues_;
    Wake_.notify_all();
}

void TScanner::Cancel()
{
    std::lock_guard lock(Mutex_);
    Cancel_ = true;
    Wake_.notify_all();
}

void TScanner::CloseDevice()
{
    Post([](TSaneSession &s) { s.Close(); });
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
