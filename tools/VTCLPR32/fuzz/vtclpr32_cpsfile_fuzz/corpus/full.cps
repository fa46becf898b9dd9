[Caliper Settings]
SettingFile=/home/u/a.cps
ProfileFile=
MeasFile=
Smoothing=39
Thickness=1
ApplyICal=0
AutoScale=0
Precision=2
DetectorLabel=A
DetectorColor=255
ShowLabel=1
ShowNumber=0
[Samplers]
L1=
C1=
P1=
[L1]
Name=L1
Shape=32772
Angle=            90.00000
NumPoint=2
X=10 110 
Y=20 20 
[C1]
Name=C1
Shape=32774
Angle=            45.00000
NumPoint=2
X=5 60 
Y=5 60 
[P1]
Name=P1
Shape=32775
Angle=            90.00000
NumPoint=3
X=1 9 20 
Y=1 4 30 
[Detectors]
Det1=
Pat=
[Det1]
Name=Det1
Label=A
Color=255
Offset=0
Sensitivity=30
Type=0
DerivativeType=2
[Pat]
Name=Pat
Label=B
Color=255
Offset=0
Sensitivity=0
Type=1
Threshold=60
PatternLength=12
Pattern0=  0.00  10.00  20.00  30.00  40.00 
Pattern1= 50.00  60.00  70.00  80.00  90.00 
Pattern2=100.00   5.00 
[Measurements]
Measurement0=
Measurement1=
Measurement2=
[Measurement0]
Type=2
From=Det1 (A)
[Measurement1]
Type=4
From=Det1 (A)
To=Pat (B)
[Measurement2]
Type=1
From=Pat (B)
[L1Det1]
NumberOfPoints=2
Point0=             3.50000
Point1=            40.25000
[L1Pat]
NumberOfPoints=1
Point0=             7.00000
[C1Det1]
NumberOfPoints=0
[C1Pat]
NumberOfPoints=3
Point0=             1.00000
Point1=             2.00000
Point2=             3.00000
[P1Det1]
NumberOfPoints=1
Point0=             0.50000
[P1Pat]
NumberOfPoints=0
