/*
 * Stands in for the sharing side of the shelf, so that a test decides when each step happens. The
 * back end hands out a fixed list of providers, the picker holds the callback until the test
 * chooses one, and a provider keeps the session so that the test can report the outcome. Delays go
 * through the shared Scheduler, so they pass in the test's virtual time.
 */
#pragma once

#include "platform/Scheduler.h"
#include "shelf/ShareProvider.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace tindral::test {

// A share target that records its sends and reports only when told.
class FakeShareProvider : public ShareProvider {
public:
    FakeShareProvider(QString title, bool takesText = true, QByteArray image = {})
        : m_title(std::move(title)), m_takesText(takesText), m_image(std::move(image))
    {
    }
    QString title() const override { return m_title; }
    QByteArray imageData() const override { return m_image; }
    // One text item is enough to refuse the whole list when the target takes no text.
    bool canPerform(const ShareItems& items) const override
    {
        if (items.isEmpty())
            return false;
        for (const ShareItem& i : items)
            if (i.isText && !m_takesText)
                return false;
        return true;
    }
    void perform(const ShareItems& items, const SharingSession& session, const std::optional<ShareAnchor>&) override
    {
        performed << items;
        last = session;
        session->willShareItems();
    }
    QList<ShareItems> performed;
    SharingSession last;

private:
    QString m_title;
    bool m_takesText;
    QByteArray m_image;
};

// A back end that answers at once, after `delay` virtual seconds, or never.
class FakeShareBackend : public ShareBackend {
public:
    explicit FakeShareBackend(QList<ShareProviderPtr> providers, std::optional<double> delay = 0.0)
        : m_providers(std::move(providers)), m_delay(delay)
    {
    }
    QString name() const override { return QStringLiteral("fake"); }
    void discover(std::function<void(QList<ShareProviderPtr>)> done) override
    {
        ++asked;
        // Tests for a missing delay, not for zero: 0.0 goes on to answer inside this call.
        if (!m_delay)
            return;
        if (*m_delay == 0)
            return done(m_providers);
        // A copy, so that the delayed answer does not depend on this object still existing.
        auto providers = m_providers;
        Scheduler::shared().after(*m_delay, [done, providers] { done(providers); });
    }
    int asked = 0;

private:
    QList<ShareProviderPtr> m_providers;
    std::optional<double> m_delay;
};

// The picker: records what it offered; the test answers through `choose`.
class FakeSharePicker : public SharePicker {
public:
    void show(const ShareItems& items, const QList<ShareProviderPtr>& providers, const ShareAnchor&,
              std::function<void(ShareProviderPtr)> chosen) override
    {
        ++shown;
        lastItems = items;
        offered = providers;
        answer = std::move(chosen);
    }
    void choose(ShareProviderPtr p)
    {
        // Emptied before the call: the callback may show the picker again, and a second choose
        // without a new show does nothing.
        auto a = std::exchange(answer, nullptr);
        if (a)
            a(std::move(p));
    }
    int shown = 0;
    ShareItems lastItems;
    QList<ShareProviderPtr> offered;
    std::function<void(ShareProviderPtr)> answer;
};

} // namespace tindral::test
