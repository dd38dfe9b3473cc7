-- Number rule and caption per bill kind. Patterns carry 年 月 日 序号,
-- four year digits and four sequence digits: CGRK年月序号 gives CGRK2026010001.
-- Kind 10 (the issue side of a transfer in reports) has no row of its own.

INSERT INTO tblMaxBillNo (fTypeId, fDefaultBillName, fPreLetter, fBillNo, fLength, fYLength, fNewBillName) VALUES
    (0, '期初数据', 'QC年月序号', 0, 4, 4, '期初数据'),
    (1, '完工入库单', 'WGRK年月序号', 0, 4, 4, '完工入库单'),
    (2, '采购入库单', 'CGRK年月序号', 0, 4, 4, '采购入库单'),
    (3, '销售出库单', 'XSCK年月序号', 0, 4, 4, '销售出库单'),
    (4, '生产领料单', 'SCLL年月序号', 0, 4, 4, '生产领料单'),
    (5, '盘点单', 'PD年月序号', 0, 4, 4, '盘点单'),
    (6, '金额调整单', 'JETZ年月序号', 0, 4, 4, '金额调整单'),
    (7, '其它入库单', 'QTRK年月序号', 0, 4, 4, '其它入库单'),
    (8, '其它出库单', 'QTCK年月序号', 0, 4, 4, '其它出库单'),
    (9, '调拨单', 'DB年月序号', 0, 4, 4, '调拨单'),
    (11, '采购订单', 'CGDD年月序号', 0, 4, 4, '采购订单'),
    (12, '销售订单', 'XSDD年月序号', 0, 4, 4, '销售订单'),
    (13, '发货通知单', 'FHTZ年月序号', 0, 4, 4, '发货通知单'),
    (14, '付款单', 'FK年月序号', 0, 4, 4, '付款单'),
    (15, '收款单', 'SK年月序号', 0, 4, 4, '收款单'),
    (16, '销售发票', 'XSFP年月序号', 0, 4, 4, '销售发票'),
    (17, '外协单位期初', 'WXQC年月序号', 0, 4, 4, '外协单位期初');
