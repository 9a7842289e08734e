SELECT DISTINCT
	C.'CustNo' AS CustNo,
	SUM (O.'ItemsTotal') AS Total
FROM
	':DBDEMOS:CUSTOMER' C LEFT OUTER JOIN ':DBDEMOS:ORDERS' O
	ON (C.'CustNo' = O.'CustNo')
WHERE
	(CustNo > 1) And (CustNo < 9) OR
	(C.'Country' IN ( 'US', 'UK'))
GROUP BY
	CustNo
HAVING
	(SUM (O.'ItemsTotal') >= 5000)
ORDER BY
	Total DESC
