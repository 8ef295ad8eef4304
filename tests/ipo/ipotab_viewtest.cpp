#include "ipo/ipomodule.h"
#include "ipo/ipoviewmodel.h"

#include "support/ipoviewmodelharness.h"
#include "support/viewharness.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(IPOTabSmoke, Loads)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    IPODetail detail = ipoDetail(1, u"Acme Foods"_s);
    h.saveDetail(detail, h.now());
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s), ipo(2, u"Beta Steel"_s)}));
    ViewHarness view(IpoModule::prepare);
    ASSERT_TRUE(view.load(u"qrc:/Orvane/Ipo/IPOTabView.qml"_s, {{u"model"_s, QVariant::fromValue(&vm)}}))
        << view.warnings().join(u'\n').toStdString();
    ASSERT_TRUE(h.finish(vm.loadTask()));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    ViewHarness::wait(600);
    view.grab().save(u"/tmp/shots/smoke.png"_s);
}
