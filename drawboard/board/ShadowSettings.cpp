#include "drawboard/board/ShadowSettings.h"

#include "shell/DialogPlacement.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MySpinEdit.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TShadowSettings::TShadowSettings(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ShadowSettings"));
    setWindowTitle(QStringLiteral("阴影"));
    // Only the system menu: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(269, 186);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 6, 253, 136);
    QFont tahoma(QStringLiteral("Tahoma"));
    GroupBox1->setFont(tahoma);
    auto label = [this](const QString &text, int y) {
        auto *l = new QLabel(text, GroupBox1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(6, y, 80, 22);
        return l;
    };
    auto spin = [this](int y, int lo, int hi, int w) {
        auto *s = new TMySpinEdit(GroupBox1);
        s->SetMinValue(lo);
        s->SetMaxValue(hi);
        s->setGeometry(92, y, w, 22);
        return s;
    };
    Label1 = label(QStringLiteral("水平深度："), 14);
    HDValue = spin(14, -30, 30, 60);
    HDValue->setObjectName(QStringLiteral("HDValue"));
    Label2 = label(QStringLiteral("垂直深度："), 44);
    VDValue = spin(44, -30, 30, 60);
    VDValue->setObjectName(QStringLiteral("VDValue"));
    Label3 = label(QStringLiteral("模糊："), 74);
    BValue = spin(74, 0, 30, 60);
    BValue->setObjectName(QStringLiteral("BValue"));
    Label4 = label(QStringLiteral("暗度："), 104);
    IntensitySlider = new TKorvexTrackBar(GroupBox1);
    IntensitySlider->setObjectName(QStringLiteral("IntensitySlider"));
    IntensitySlider->setRange(0, 100);
    IntensitySlider->setGeometry(88, 104, 100, 24);
    IntensityEdit = spin(104, 0, 100, 54);
    IntensityEdit->setObjectName(QStringLiteral("IntensityEdit"));
    IntensityEdit->move(192, 104);

    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(104, 152, 75, 25);
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(186, 152, 75, 25);

    connect(IntensitySlider, &QSlider::valueChanged, this, [this] { IntensitySliderChange(); });
    IntensityEdit->OnChange = [this] { IntensityEditChange(); };
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
    Ready = false;
}

TShadowSettings::~TShadowSettings() = default;

void TShadowSettings::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TShadowSettings::FormShow()
{
    PlaceDialog(this, 269, 186);
    setFixedSize(size());
    Accepted = false;
    Ready = true;
}

void TShadowSettings::LoadShadowParams(const TShadowParams &p)
{
    try {
        HDValue->SetValue(p.HorzDepth);
        VDValue->SetValue(p.VertDepth);
        BValue->SetValue(p.Blur);
        IntensitySlider->setValue(p.Intensity);
        IntensityEdit->SetValue(p.Intensity);
    } catch (...) {
    }
}

void TShadowSettings::StoreShadowParams(TShadowParams &p) const
{
    p.HorzDepth = HDValue->Value();
    p.VertDepth = VDValue->Value();
    p.Blur = BValue->Value();
    p.Intensity = IntensitySlider->value();
}

void TShadowSettings::IntensitySliderChange()
{
    try {
        if (Ready && IntensitySlider->value() != IntensityEdit->Value()) {
            IntensityEdit->SetValue(IntensitySlider->value());
            IntensityEdit->update();
        }
    } catch (...) {
    }
}

void TShadowSettings::IntensityEditChange()
{
    try {
        if (Ready && IntensityEdit->Value() != IntensitySlider->value())
            IntensitySlider->setValue(IntensityEdit->Value());
    } catch (...) {
    }
}

void TShadowSettings::BntOKClick()
{
    Accepted = true;
    accept();
}

void TShadowSettings::BntCancelClick() { reject(); }

void TShadowSettings::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        BntCancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
