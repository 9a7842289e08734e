SELECT C.'It''s', "a""b"::int, `x'y`, a[1], $1, ?, :name, @v, @@version, 1.5e-3 <> .5 || 2e
FROM ':DB:CUST' C, '/data/orders.db' O LEFT OUTER JOIN ([A] a INNER JOIN [B] b ON a.[k]]x] = b.[k]) ON (1 = 1)
WHERE (C.'Company' = '/tmp/nothing.csv') AND C.'N' IN (SELECT MAX(X.'N') FROM ':A:T' AS X) -- 'x
/* ( unclosed 'é' 😀 #1/1/1995#
